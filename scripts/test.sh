#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck disable=SC2317 # the steps are functions called through step()
# Sets up what is missing, then runs every check, in order:
#   0. the Qt for Windows, built once per machine into its cache (scripts/windows/build-qt.sh;
#      about 24 minutes on 2 cores when the cache is cold), which the Windows lab of the suite
#      (tests/labs/windows, under wine) needs: without it that lab skips;
#   1. the program and the whole test suite, built into build/;
#   2. the same with AddressSanitizer and UndefinedBehaviorSanitizer, built into build-asan/;
#   3. the receive fuzzer for PELLORY_FUZZ_SECONDS (60 unless told), built into build-fuzz/.
# Every step runs even when an earlier one failed; the script fails when any step did, and ends
# with each step's summary.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
logs="$here/build/test-logs"
summary=()
failed=0

# Runs one step, its output shown and kept in a log; notes whether it passed.
step() {
    local name="$1"
    shift
    echo "==== $name"
    if "$@" 2>&1 | tee "$logs/$name.log"; then
        summary+=("passed: $name")
    else
        summary+=("FAILED: $name")
        failed=1
    fi
}

run_ctest() {
    # Each test has its own time-out (tests/CMakeLists.txt), scaled in the sanitized build.
    ctest --test-dir "$1" --output-on-failure --parallel "$jobs"
}

sanitized_build() {
    # Unoptimised: quicker to build on a small machine, and every access is checked as written.
    PELLORY_BUILD="$here/build-asan" PELLORY_BUILD_TYPE=Debug \
        PELLORY_CMAKE_ARGS="-DPELLORY_SANITIZE=ON" "$here/scripts/setup.sh"
}

sanitized_ctest() {
    # Any report ends the program that made it, so the test that ran it fails. Leaks inside the
    # desktop's own libraries are left out.
    LSAN_OPTIONS="suppressions=$here/scripts/lsan_suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
        run_ctest "$here/build-asan"
}

# The sources keep the repository's format.
format_check() {
    cd "$here" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}

mkdir -p "$logs"
step setup "$here/scripts/setup.sh"
# Bounded: a cold build takes about 24 minutes on 2 cores.
step windows-qt timeout 3600 "$here/scripts/windows/build-qt.sh"
step format format_check
step tests run_ctest "$here/build"
step sanitized-build sanitized_build
step sanitized-tests sanitized_ctest
step fuzz "$here/tests/labs/fuzz/run_fuzz.sh" "$here/build-fuzz" "${PELLORY_FUZZ_SECONDS:-60}"

echo
echo "==== summary"
for name in tests sanitized-tests; do
    grep -h -E 'tests passed|tests failed out of|^Total Test time' "$logs/$name.log" \
        | sed "s/^/$name: /" || true
done
grep -h -E '^(Done|stat::average_exec_per_sec)|No findings|found a fault' "$logs/fuzz.log" \
    | sed 's/^/fuzz: /' || true
printf '%s\n' "${summary[@]}"
exit "$failed"

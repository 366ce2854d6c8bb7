#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the receive fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time. Exits non-zero on any finding: a crash, a leak, undefined
# behaviour, a broken invariant, a hang or running out of memory.
#
#   tests/labs/fuzz/run_fuzz.sh BUILD_DIR [SECONDS]     (SECONDS defaults to 60)
#
# Only the plain rules are compiled here, apart from the CMake build, so the g++ build of the
# program is untouched.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS]" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
mkdir -p "$1"
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
cxx="${PELLORY_FUZZ_CXX:-clang++-14}"

sources=(
    tests/labs/fuzz/receive_fuzzer.cpp
    src/wire/messages.cpp
    src/wire/decode.cpp
    src/wire/framer.cpp
    src/platform/text.cpp
    src/platform/random_source.cpp
    src/cards/deck.cpp
    src/dice/dice.cpp
    src/share/chat_text.cpp
    src/share/sound_name.cpp
    src/share/web_address.cpp
)
# shellcheck disable=SC2054 # the commas belong to the sanitizer list
flags=(
    -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
    -Wall -Wextra -Wpedantic -Werror
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
    -I"$here/src"
)
read -r -a qt_flags <<<"$(pkg-config --cflags Qt6Core)"
read -r -a qt_libs <<<"$(pkg-config --libs Qt6Core)"

# Each source compiles on its own, all at once; a source is rebuilt only when it or a header of
# the tree is newer than its object.
objects=()
pids=()
newest_header="$(find "$here/src" "$here/tests/labs/fuzz" -name '*.h' -newer "$build/receive_fuzzer" \
    2>/dev/null | head -n 1 || true)"
for source in "${sources[@]}"; do
    object="$build/objects/${source//\//_}.o"
    objects+=("$object")
    mkdir -p "$build/objects"
    if [ ! -f "$object" ] || [ "$here/$source" -nt "$object" ] || [ -n "$newest_header" ] \
        || [ ! -f "$build/receive_fuzzer" ]; then
        "$cxx" "${flags[@]}" "${qt_flags[@]}" -c "$here/$source" -o "$object" &
        pids+=($!)
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid"
done
"$cxx" "${flags[@]}" "${objects[@]}" "${qt_libs[@]}" -o "$build/receive_fuzzer"

# The seeds: the worked examples of the protocol and the edge cases of receiving, as text, each
# written as printf escapes. The corpus is generated, never committed.
seeds=(
    'ACCEPTED' 'I192.168.1.20' 'C7' 'C52' 'GOOD' 'BAD' 'START_CARDS1' 'START_CARDS2'
    'START_DICE' 'SHUFFLE' 'D35' 'F10hello' 'F3255hello' 'F816711680hi'
    'ZD:\\Media\\Sounds\\bell.wav' 'Uhttp://'
    'C123' 'GOOD ' 'good' 'D3' 'D356' 'F0hello' 'Fxhello' 'F3255' 'D35D12' 'C17F10hi'
    'SHUFFLEC5' 'I' 'U' 'C5' 'F' 'Z' 'C' 'D' 'GOODC5' 'C5C6' 'D12D34D56' 'C1D35F10x'
    'START_CARDS1C5GOOD' 'C\x00' 'C\xff\xfe' 'D\x80\x00' 'F1\x005hi' 'Z\xff\\\x00' 'I\x80\x81'
    'U\x00\x9f' 'F9999999999hi' 'F1-5x' 'F2+1x' 'C-1' 'C00' 'Z/usr/share/sounds/a.wav'
    'Uhttps://example.org/a?b#c' 'Ujavascript://x'
)
seed_dir="$build/corpus/seeds"
work_dir="$build/corpus/work"
findings="$build/findings"
rm -rf "$seed_dir" "$findings"
mkdir -p "$seed_dir" "$work_dir" "$findings"
index=0
for seed in "${seeds[@]}"; do
    # shellcheck disable=SC2059 # each seed is a format of escapes on purpose
    printf "$seed" >"$seed_dir/seed-$index"
    index=$((index + 1))
done

# The fixed words and letters guide the mutations towards what the receiver recognises.
dictionary="$build/wire.dict"
: >"$dictionary"
# shellcheck disable=SC1003 # '\\' is the escaped backslash of the dictionary format
for word in ACCEPTED GOOD BAD START_CARDS1 START_CARDS2 START_DICE SHUFFLE C D F Z I U \
    'http://' 'https://' '://' '\\' '/'; do
    printf '"%s"\n' "$word" >>"$dictionary"
done

echo "Fuzzing the receiver for $seconds seconds"
status=0
"$build/receive_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -dict="$dictionary" \
    -artifact_prefix="$findings/" "$work_dir" "$seed_dir" >"$build/fuzz.log" 2>&1 || status=$?

grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "$build/fuzz.log" || true
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    echo "The fuzzer found a fault (status $status); its report:" >&2
    grep -E -A 30 'ERROR|runtime error|broken invariant|deadly signal|timeout|out-of-memory' \
        "$build/fuzz.log" | head -n 80 >&2 || tail -n 60 "$build/fuzz.log" >&2
    ls "$findings" >&2
    exit 1
fi
echo "No findings."

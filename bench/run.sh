#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in release mode in build-bench/ and prints the table of figures.
# Each figure is a median of repeated runs; each ratio is measured side by side in one run.
# BENCH_REPEATS=N sets the number of repeats for every benchmark. The sound lab needs what
# scripts/setup.sh installs (Xvfb, openbox, PulseAudio, sox, python3-numpy).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=build-bench

cmake -S bench -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The flip on a real X server needs a load generator beside what the labs need.
for tool in stress-ng; do
    if ! command -v "$tool" >/dev/null; then
        sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$tool" \
            >/dev/null
    fi
done

ninja -C "$build" pellory empty_window flip_bench dispatch_bench idle_bench startup_bench chat_bench \
    receive_bench stock_peer >/dev/null

# Qt's notes on stderr (missing runtime folder, audio service) are not figures.
quiet() { "$@" 2>/dev/null; }

printf '| %-58s | %14s | %-10s | %-6s |\n' figure value goal result
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..60})" "$(printf -- '-%.0s' {1..16})" \
    "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..8})"
QT_QPA_PLATFORM=offscreen quiet "$build/flip_bench"
quiet "$build/startup_bench" "$build/pellory" --port 5123 -- "$build/empty_window" --text \
    -- "$build/empty_window"
QT_QPA_PLATFORM=offscreen quiet "$build/idle_bench"
QT_QPA_PLATFORM=offscreen quiet "$build/dispatch_bench"
QT_QPA_PLATFORM=offscreen quiet "$build/chat_bench"

# A partner's line from its write to the history, on loopback and across a 40 ms link (with and
# without loss; the link needs root and the network lab's tools), and the answers' spacing.
if ! timeout 600 /usr/bin/python3 bench/receive_latency.py "$build/receive_bench" \
    2>"$build/receive_latency.log"; then
    printf '| %-58s | %14s | %-10s | %-6s |\n' \
        "line latency: the benchmark failed (see $build/receive_latency.log)" - "" MISSED
fi

# The flip as players feel it: two real programs on a real X server, clicked through XTest and
# read back by pixels, beside a stock-Qt peer with the same table and bytes, at rest and with
# stress-ng beside them. Its own X server and load; bounded by its own time-outs.
# FLIP_X_ROUNDS sets the interleaved rounds (20 flips each) per mode and load.
if ! timeout 1200 /usr/bin/python3 bench/flip_x.py "$build/pellory" "$build/stock_peer" \
    --rounds "${FLIP_X_ROUNDS:-${BENCH_REPEATS:-5}}" 2>"$build/flip_x.log"; then
    printf '| %-58s | %14s | %-10s | %-6s |\n' "flip on X: the benchmark failed (see $build/flip_x.log)" - \
        "<= 1.0x" MISSED
fi
grep '^load average' "$build/flip_x.log" >&2 || true

# Sound onset: the sound lab (a PulseAudio server of its own, its null sink recorded) with the
# release build; its partner measures each sound from sending its trigger to its first sample.
lab="$build/sound-lab"
if tests/labs/sound/real_sound.sh "$build/pellory" "$lab" "$build/resources" >"$lab.log" 2>&1; then
    python3 - "$lab/partner.out" <<'PY'
import re, statistics, sys
text = open(sys.argv[1]).read()
cards = [float(x) for x in re.search(r"^  card: (.*) ms$", text, re.M).group(1).split()]
every = re.search(r"onset delay: median ([\d.]+) ms, worst ([\d.]+) ms.* over (\d+)", text)
def row(figure, value, goal, met):
    print(f"| {figure:<58} | {value:>14} | {goal:<10} | {'met' if met else 'MISSED':<6} |")
median, worst = statistics.median(cards), max(cards)
row(f"sound onset: card sent to its first sample, median of {len(cards)}", f"{median:.1f} ms",
    "<= 30 ms", median <= 30)
row("sound onset: card sent to its first sample, worst", f"{worst:.1f} ms", "<= 60 ms", worst <= 60)
row(f"sound onset: every sound ({every.group(3)}), worst", f"{float(every.group(2)):.1f} ms",
    "<= 60 ms", float(every.group(2)) <= 60)
PY
else
    printf '| %-58s | %14s | %-10s | %-6s |\n' "sound onset: the sound lab failed (see $lab.log)" - \
        "<= 60 ms" MISSED
fi

# The whole test command on two cores, from a fresh clone of what is committed: it takes a
# quarter of an hour or more, so only when asked (BENCH_TEST_COMMAND=1).
if [ "${BENCH_TEST_COMMAND:-0}" = 1 ]; then
    clone=$(mktemp -d)
    git clone -q . "$clone/pellory"
    start=$SECONDS
    if (cd "$clone/pellory" && taskset -c 0,1 ./scripts/test.sh >"$clone/test.log" 2>&1); then
        verdict=met
    else
        verdict="FAILED"
    fi
    minutes=$(( (SECONDS - start + 30) / 60 ))
    printf '| %-58s | %14s | %-10s | %-6s |\n' "tests: taskset -c 0,1 ./scripts/test.sh, fresh clone" \
        "$minutes min" "< 90 min" "$verdict"
    [ "$verdict" = met ] && rm -rf "$clone" || echo "the test command's log: $clone/test.log" >&2
fi

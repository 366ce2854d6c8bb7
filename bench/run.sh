#!/usr/bin/env bash
# Builds the benchmarks in release mode in build-bench/ and prints the table of figures.
# Each figure is a median of repeated runs; each ratio is measured side by side in one run.
# BENCH_REPEATS=N sets the number of repeats for every benchmark.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=build-bench

cmake -S bench -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" pellory empty_window flip_bench dispatch_bench idle_bench startup_bench >/dev/null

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

#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build side by side for a bounded time.
#
#   scripts/fuzz.sh BUILD_DIR SECONDS
#
# Each target starts from the seeds in tests/fuzz/corpus/NAME (NAME_emulated,
# the AVX-512BW path emulated, from those of NAME), which it only reads, and keeps what it finds in BUILD_DIR/fuzz-corpus/NAME. An input that
# crashes a target or breaks one of its expectations is left in
# BUILD_DIR/fuzz-failures/, and the run fails.
set -euo pipefail

build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
names=(blockmap cipher codepage keystroke pass picture)
# Built where SIMDe is installed (scripts/install-deps.sh installs it).
if [ -x "$build/tests/fuzz/fuzz_cipher_emulated" ]; then
    names+=(cipher_emulated)
fi

mkdir -p "$build/fuzz-failures"
pids=()
for name in "${names[@]}"; do
    mkdir -p "$build/fuzz-corpus/$name"
    "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-failures/$name-" \
        "$build/fuzz-corpus/$name" "$root/tests/fuzz/corpus/${name%_emulated}" \
        >"$build/fuzz-$name.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!names[@]}"; do
    name=${names[i]}
    if wait "${pids[i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$name.log")
        echo "fuzz_$name: ${runs:-?} inputs in ${seconds} s, no failure"
    else
        status=1
        echo "fuzz_$name FAILED; its log ($build/fuzz-$name.log) ends:" >&2
        tail -n 40 "$build/fuzz-$name.log" >&2
        ls "$build/fuzz-failures/$name-"* 2>/dev/null >&2 || true
    fi
done
exit $status

#!/usr/bin/env bash
# fuzz.sh [SECONDS]: configures a clang build dir (build-fuzz) with the
# libFuzzer targets and the address and undefined sanitizers, builds them and
# runs each target listed in build-fuzz/fuzz-targets.txt for SECONDS (default
# 60) from its committed seeds. Exits non-zero when a target crashes (its
# reproducer is left in build-fuzz/fuzz-artifacts/). New inputs a run finds go
# to build-fuzz, never into the repository's seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir=$root/build-fuzz

if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEQ_FUZZ=ON -DEQ_SANITIZE=address -DEQ_BENCH=OFF \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
else
  cmake "$dir" >/dev/null
fi
mapfile -t rows < "$dir/fuzz-targets.txt"
names=()
for row in "${rows[@]}"; do names+=("${row%%$'\t'*}"); done
cmake --build "$dir" --target "${names[@]}"

mkdir -p "$dir/fuzz-artifacts"
failed=0
total_execs=0
for row in "${rows[@]}"; do
  IFS=$'\t' read -r name binary seeds options <<<"$row"
  work=$dir/fuzz-corpus/$name
  log=$dir/fuzz-artifacts/$name.log
  mkdir -p "$work"
  # shellcheck disable=SC2086 # options are separate libFuzzer flags
  if UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$binary" "$work" "$seeds" -max_total_time="$seconds" -timeout=30 \
      -malloc_limit_mb=512 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/fuzz-artifacts/$name-" $options >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    failed=$((failed + 1))
    tail -n 40 "$log"
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  echo "fuzz $name: $result, ${execs:-0} executions, ${rate:-0}/s, coverage ${cov:-0}"
  total_execs=$((total_execs + ${execs:-0}))
done
echo "fuzz: ${#rows[@]} targets, $total_execs executions, $failed crashed"
[ "$failed" -eq 0 ]

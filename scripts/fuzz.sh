#!/usr/bin/env bash
# fuzz.sh [SECONDS [TARGET...]]: configures a clang build folder (build-fuzz)
# with the libFuzzer targets and the address, undefined and float-cast-overflow
# sanitizers (the last is not part of the undefined group everywhere), builds
# the targets listed in build-fuzz/fuzz-targets.txt (or only those named) and
# runs each for SECONDS (default 60) from its committed seeds, with
# -malloc_limit_mb=512 -rss_limit_mb=2048 and then the target's own options.
# `fuzz.sh 600` is the long run: ten minutes a target.
#
# Prints one line per target (result, executions, executions per second,
# coverage; for a failure the reproducer's path) and a last line with the
# number of targets, executions and failures; exits non-zero when a target
# crashed, leaked, ran out of memory or timed out. Reproducers stay in
# build-fuzz/fuzz-artifacts/, named as fuzz_reproducers.sh says (an input
# slower than libFuzzer's ten seconds leaves one too, without failing here;
# the test command's fuzz pass fails on it), new inputs in
# build-fuzz/fuzz-corpus/; the committed seeds are never written.
#
# Environment: EQ_FUZZ_JOBS targets run at once (default 1); EQ_BUILD_JOBS
# limits the build's parallel jobs; EQ_FUZZ_DEADLINE (Unix time) shortens
# the runs so they end by then, and prints "cut" in the last line when it
# had to.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/fuzz_reproducers.sh"
seconds=${1:-60}
[ $# -gt 0 ] && shift
wanted=("$@")
dir=$root/build-fuzz
jobs=${EQ_FUZZ_JOBS:-1}

if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEQ_FUZZ=ON -DEQ_SANITIZE=address -DEQ_BENCH=OFF \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    >/dev/null
else
  cmake "$dir" >/dev/null
fi

rows=()
while IFS= read -r row; do
  name=${row%%$'\t'*}
  if [ ${#wanted[@]} -eq 0 ] || [[ " ${wanted[*]} " == *" $name "* ]]; then
    rows+=("$row")
  fi
done <"$dir/fuzz-targets.txt"
if [ ${#rows[@]} -eq 0 ]; then
  echo "fuzz: no target named ${wanted[*]}" >&2
  exit 2
fi
names=()
for row in "${rows[@]}"; do names+=("${row%%$'\t'*}"); done
cmake --build "$dir" ${EQ_BUILD_JOBS:+-j "$EQ_BUILD_JOBS"} --target "${names[@]}" >/dev/null

# Time left before the deadline, shared by the rounds of EQ_FUZZ_JOBS targets;
# each run also needs a few seconds to load its seeds and to stop.
cut=""
if [ -n "${EQ_FUZZ_DEADLINE:-}" ]; then
  rounds=$(( (${#rows[@]} + jobs - 1) / jobs ))
  fits=$(( (EQ_FUZZ_DEADLINE - $(date +%s)) / rounds - 5 ))
  if [ "$fits" -lt "$seconds" ]; then
    cut="cut to ${fits}s a target of the ${seconds}s asked, time budget"
    seconds=$fits
  fi
  if [ "$seconds" -lt 1 ]; then
    echo "fuzz: ${#rows[@]} targets built, none run: no time left (skipped)"
    exit 0
  fi
fi

artifacts=$dir/fuzz-artifacts
mkdir -p "$artifacts" "$dir/fuzz-corpus"
# The targets' scratch files (their private data folder) go to memory when it
# can take them: the file-reading targets run several times faster there.
scratch_root=$dir
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch_root=/dev/shm
fi
scratch=$(mktemp -d "$scratch_root/eq-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Runs one target; its summary line goes to $scratch/<name>.line.
run_target() {
  local name=$1 binary=$2 seeds=$3 options=$4
  local work=$dir/fuzz-corpus/$name log=$artifacts/$name.log
  mkdir -p "$work" "$scratch/$name"
  local status=0
  # shellcheck disable=SC2086 # options are separate libFuzzer flags
  TMPDIR=$scratch/$name UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$binary" "$work" "$seeds" -max_total_time="$seconds" -timeout=25 \
    -malloc_limit_mb=512 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$(fuzz_artifact_prefix "$artifacts" "$name")" $options >"$log" 2>&1 || status=$?
  local result=ok
  if [ "$status" -ne 0 ]; then
    if grep -q 'ERROR: libFuzzer: out-of-memory\|ERROR: libFuzzer: malloc' "$log"; then
      result=out-of-memory
    elif grep -q 'ERROR: LeakSanitizer' "$log"; then
      result=leak
    elif grep -q 'ERROR: libFuzzer: timeout' "$log"; then
      result=timeout
    else
      result=crash
    fi
  fi
  local execs rate cov reproducer
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)
  reproducer=$(sed -n 's/.*Test unit written to \([^ ]*\).*/\1/p' "$log" | tail -n 1)
  {
    printf 'fuzz %s: %s, %s executions, %s/s, coverage %s' \
      "$name" "$result" "${execs:-0}" "${rate:-0}" "${cov:-0}"
    if [ "$result" != ok ]; then
      printf ', reproducer %s, log %s' "${reproducer:-none}" "$log"
    fi
    printf '\n'
  } >"$scratch/$name.line"
  echo "$result ${execs:-0}" >"$scratch/$name.result"
}

running=0
for row in "${rows[@]}"; do
  IFS=$'\t' read -r name binary seeds options <<<"$row"
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$name" "$binary" "$seeds" "$options" &
  running=$((running + 1))
done
wait || true

failed=0
total_execs=0
for name in "${names[@]}"; do
  read -r result execs <"$scratch/$name.result"
  total_execs=$((total_execs + execs))
  if [ "$result" != ok ]; then
    failed=$((failed + 1))
    echo "---- $name: end of $artifacts/$name.log"
    tail -n 30 "$artifacts/$name.log"
  fi
done
for name in "${names[@]}"; do
  cat "$scratch/$name.line"
done
echo "fuzz: ${#rows[@]} targets, $total_execs executions, $failed crashes${cut:+ ($cut)}"
[ "$failed" -eq 0 ]

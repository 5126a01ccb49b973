#!/usr/bin/env bash
# test.sh: the test command (CI runs it). Installs what is missing, builds
# everything and runs the whole suite (GL tests under Xvfb when there is no
# display): the plain pass, which always runs. Then, within a time budget for
# the whole command, three more passes:
#   asan  the whole suite built with AddressSanitizer + UndefinedBehaviorSanitizer;
#   fuzz  every libFuzzer target for up to EQ_FUZZ_SECONDS (60) a target;
#   tsan  the tests labelled "threads" (programs marked THREADS in eq_test:
#         loaders, sockets, audio output, run loop, worker screens, the client
#         process) built with ThreadSanitizer.
# The sanitizer trees build only the test programs their pass runs (targets
# test_programs and threaded_test_programs), no benchmarks, and read the
# packs the plain tree generated instead of generating them again.
# Each later pass gets a share of the time left when it starts and is cut
# where its share ends; one that cannot start in time is skipped. A pass that
# may be cut runs its tests from a start that the commit chooses, wrapping
# around, so that the runs of successive commits cover the whole suite
# between them. The last line names every pass and whether it ran whole, was
# cut (and the slice of tests it ran) or was skipped (and why), with the wall
# time of each pass that started and the share of its build's compilations
# that came from the compiler cache. A test
# that fails runs once more, alone: one that passes then does not fail its
# pass but is named in the last line, and the failure messages of its first
# run are printed just above it. The exit code is non-zero when any test or
# target that ran failed (on both runs).
#
# Environment: EQ_TEST_BUDGET, seconds for the whole command (default 4500:
# CI allows 90 minutes and the command must end before 80); EQ_SKIP_ASAN,
# EQ_SKIP_FUZZ, EQ_SKIP_TSAN=1 skip a pass; EQ_FUZZ_SECONDS; EQ_TEST_JOBS,
# parallel tests (default: the number of cores).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
start=$(date +%s)
budget=${EQ_TEST_BUDGET:-4500}
deadline=$((start + budget))
jobs=${EQ_TEST_JOBS:-$(nproc)}
# Clones in other folders (CI's fresh clone) share the compiler cache: paths
# below the checkout are hashed relative to it, and no object's command line
# holds the checkout's path (eq_tree_paths in CMakeLists.txt). Room for the
# four trees of a commit and the one before it.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}

now() { date +%s; }
summary=()
failed=0

bash scripts/install-deps.sh || exit 1

# on_display COMMAND...: runs the command on the display, or under Xvfb when
# there is none.
on_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  fi
}

# Failure messages of tests that failed once, printed before the last line.
failure_notes=()

# The commit being tested (its first twelve hex digits), or "none" outside a
# git checkout.
commit=$(git -C "$root" rev-parse --short=12 HEAD 2>/dev/null || echo none)

# cache_counts: "hits misses" of the compiler cache so far (0 0 without one).
cache_counts() {
  if command -v ccache >/dev/null; then
    ccache --print-stats 2>/dev/null | awk -F'\t' '
      $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
      $1 == "cache_miss" { misses += $2 }
      END { print hits + 0, misses + 0 }'
  else
    echo 0 0
  fi
}

# cache_since HITS MISSES: how many of the compilations since those counts
# came from the compiler cache, as the pass's summary says it.
cache_since() {
  local hits misses
  read -r hits misses < <(cache_counts)
  hits=$((hits - $1))
  misses=$((misses - $2))
  local all=$((hits + misses))
  if [ "$all" -eq 0 ]; then
    echo "nothing compiled"
  else
    echo "$hits of $all compilations from the cache ($((100 * hits / all))%)"
  fi
}

# run_suite DIR UNTIL [ctest selection...]: runs the tests, stopping any that
# still run at Unix time UNTIL (none: no stop), then runs the failed ones once
# more. With a stop time the tests run from a start that the commit chooses
# (test number = commit hash modulo the number of tests) to the last, then
# from the first. Sets suite_ran, suite_total, suite_failed (failed both
# times), suite_cut (tests stopped or never started because time ran out),
# suite_slice (with a cut: the slice that ran) and suite_flaky (the names of
# tests that passed only on the second run).
run_suite() {
  local dir=$1 until=$2
  shift 2
  local log=$dir/test-pass.log
  local command=(ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 300 "$@")
  local failed_list=$dir/Testing/Temporary/LastTestsFailed.log
  suite_total=$(ctest --test-dir "$dir" -N "$@" | sed -n 's/^Total Tests: //p')
  suite_slice=""
  : >"$log"
  rm -f "$failed_list"
  local start=1 count
  count=$(ctest --test-dir "$dir" -N | sed -n 's/^Total Tests: //p')
  if [ "$until" = none ]; then
    on_display "${command[@]}" 2>&1 | tee "$log"
  else
    if [ "$commit" != none ] && [ "${count:-0}" -gt 0 ]; then
      start=$(( 16#${commit:0:7} % count + 1 ))
    fi
    # Test numbers: the whole suite's (-I); a selection narrows them.
    local part failures="" parts=("$start,$count")
    [ "$start" -gt 1 ] && parts+=("1,$((start - 1))")
    for part in "${parts[@]}"; do
      # ctest takes a time of day, the next one to come: a part that would
      # start after the stop would run until the same time tomorrow.
      [ "$(now)" -lt "$until" ] || break
      on_display "${command[@]}" -I "$part" --stop-time "$(date -d "@$until" '+%H:%M:%S')" \
        2>&1 | tee -a "$log"
      # Each run rewrites the list of its failed tests; the rerun wants all.
      [ -f "$failed_list" ] && failures+=$(cat "$failed_list")$'\n'
    done
    if [ -n "$failures" ]; then
      printf '%s' "$failures" | sed '/^$/d' >"$failed_list"
    fi
  fi
  # Tests that time ran out on are ended by ctest as time-outs, reported just
  # before or after its "stop time" line (at most one per job before it):
  # they count as cut, not failed.
  local last counted=$dir/counted-failures
  : >"$counted"
  read -r suite_ran suite_failed stopped last < <(awk -v jobs="$jobs" -v start="$start" \
    -v count="${count:-1}" -v counted="$counted" '
    / Test +#[0-9]+: / {
      n++
      timeout[n] = /\*\*\*Timeout/
      # Skipped and disabled tests (opt-in writers) are not failures.
      bad[n] = /\*\*\*/ && !/\*\*\*Skipped/ && !/\*\*\*Not Run \(Disabled\)/
      number[n] = $0
      sub(/.* Test +#/, "", number[n])
      sub(/:.*/, "", number[n])
    }
    /The stop time has been passed/ { stop = n + 1 }
    END {
      last = start
      for (i = 1; i <= n; i++) {
        if (stop && timeout[i] && i > stop - 1 - jobs) { continue }
        ran++
        failed += bad[i]
        if (bad[i]) { print number[i] > counted }
        # The test furthest from the start, counting on from it around the end.
        if ((number[i] - start + count) % count > (last - start + count) % count) { last = number[i] }
      }
      print ran + 0, failed + 0, (stop ? 1 : 0), last
    }' "$log")
  suite_cut=$(( ${suite_total:-0} - suite_ran ))
  # Only the failures counted above run again: a test that time ran out on
  # is cut, and passing later would not make up for a failure.
  if [ -s "$counted" ] && [ -f "$failed_list" ]; then
    awk -F: 'NR == FNR { keep[$1]; next } $1 in keep' "$counted" "$failed_list" >"$failed_list.kept"
    mv "$failed_list.kept" "$failed_list"
  else
    rm -f "$failed_list"
  fi
  if [ "$stopped" = 0 ] && [ "$suite_cut" -gt 0 ]; then
    if [ "$until" = none ] || [ "$(now)" -lt "$until" ]; then
      # Ended before its stop time yet short of tests: ctest itself failed.
      suite_failed=$((suite_failed + suite_cut))
    fi
  fi
  if [ "$suite_cut" -gt 0 ] && [ "$until" != none ]; then
    suite_slice="tests #$start to #$last of #1 to #$count, wrapping, the start chosen by commit $commit"
  fi
  suite_flaky=()
  if [ "$suite_failed" -gt 0 ] && [ "$suite_failed" -le 20 ] && [ -f "$failed_list" ]; then
    local first still
    # "number:name" lines of the tests that failed.
    first=$(cat "$failed_list")
    # Each failed test's result line, then each failure with the lines that explain it.
    failure_notes+=("$(awk '/\*\*\*(Failed|Exception|Timeout)/ { print; next }
      /: Failure$|runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer/ { left = 8 }
      left > 0 { print; left-- }' "$log" | cut -c1-400 | head -n 80)")
    on_display ctest --test-dir "$dir" --rerun-failed -j1 --output-on-failure --timeout 300 "$@" \
      2>&1 | tee "$dir/test-rerun.log"
    # ctest leaves the list as it was when every rerun test passes, so the
    # numbers of the tests still failing come from the rerun's own log.
    still=$(sed -n 's/.*Test *#\([0-9]*\): .*\*\*\*\(Failed\|Exception\|Timeout\).*/\1/p' \
      "$dir/test-rerun.log")
    local entry
    while IFS= read -r entry; do
      if ! grep -qxF -- "${entry%%:*}" <<<"$still"; then
        suite_flaky+=("${entry#*:}")
      fi
    done <<<"$first"
    suite_failed=$((suite_failed - ${#suite_flaky[@]}))
  fi
}

# describe NAME: the summary entry of a pass whose suite ran.
describe() {
  local name=$1
  if [ "$suite_failed" -gt 0 ]; then
    failed=1
    summary+=("$name failed ($suite_failed of $suite_ran tests)")
  elif [ "$suite_ran" -eq 0 ]; then
    failed=1
    summary+=("$name failed (no test ran)")
  elif [ "$suite_cut" -gt 0 ]; then
    summary+=("$name cut after $suite_ran of $suite_total tests (time budget): ran $suite_slice")
  else
    summary+=("$name whole ($suite_ran tests)")
  fi
  if [ "${#suite_flaky[@]}" -gt 0 ]; then
    summary+=("$name: ${#suite_flaky[@]} passed only on a second run: ${suite_flaky[*]}")
  fi
}

# build DIR UNTIL cmake-options... [-- targets...]: configures once and builds
# until Unix time UNTIL; false when the build failed or was stopped.
build_until() {
  local dir=$1 until=$2
  shift 2
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  # Configured every time, so a tree left by an earlier run takes the options.
  cmake -S "$root" -B "$dir" -G Ninja "${options[@]}" >/dev/null || return 1
  local left=$((until - $(now)))
  [ "$left" -gt 0 ] || return 124
  timeout --kill-after=20 "$left" cmake --build "$dir" ${targets[@]+--target "${targets[@]}"}
}

# built NAME STATUS: true when the pass's build ended with STATUS 0; else
# notes why the pass went no further (stopped by the budget, or failed).
built() {
  case $2 in
    0) return 0 ;;
    124 | 137) summary+=("$1 cut during its build (time budget)") ;;
    *)
      failed=1
      summary+=("$1 failed (build)")
      ;;
  esac
  return 1
}

# share PERCENT: the Unix time at which a pass starting now must end to
# leave the rest of the budget to the passes after it.
share() {
  local left=$((deadline - $(now)))
  echo $(( $(now) + left * $1 / 100 ))
}

# A pass needs at least this long to be worth starting.
min_pass=180
# Time the last pass leaves for rerunning a test that failed once: ctest's
# limit on one test.
rerun_reserve=300

# make_room: when the disk holding the checkout has less than 15 GB free,
# removes the trees of the passes that have run (a later pass needs none of
# them), so that the next tree finds room to build.
make_room() {
  local free_kb tree
  free_kb=$(df -Pk "$root" | awk 'NR == 2 { print $4 }')
  [ "${free_kb:-0}" -lt $((15 * 1024 * 1024)) ] || return 0
  for tree in "${finished_trees[@]}"; do
    [ -d "$tree" ] || continue
    echo "== disk: $((free_kb / 1024 / 1024)) GB free; removing $tree, whose pass has run"
    rm -rf "$tree"
  done
}
finished_trees=()

# begin_pass NAME: notes the start of a pass; end_pass adds its wall time to
# the pass's summary entry (the first one it added).
# The compiler cache's share is that of everything the pass compiled.
begin_pass() {
  pass_start=$(now)
  pass_entry=${#summary[@]}
  read -r pass_hits pass_misses < <(cache_counts)
  echo "== $1 pass: $((deadline - pass_start))s of the ${budget}s budget left"
}
end_pass() {
  local cache
  cache=$(cache_since "$pass_hits" "$pass_misses")
  echo "== compiler cache: $cache"
  summary[pass_entry]+=" in $(( $(now) - pass_start ))s, $cache"
}

# What every sanitizer tree leaves out: benchmarks, and generating the packs
# (the plain tree's, in content/, are the same bytes).
sanitizer_tree=(-DEQ_BENCH=OFF -DEQ_GENERATE_CONTENT=OFF)

# Plain pass: always, whole.
begin_pass plain
if bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  run_suite build none
  describe plain
else
  failed=1
  summary+=("plain failed (build)")
fi
end_pass
finished_trees+=(build)
plain_ok=$(( failed == 0 ))

# skip_reason NAME FLAG [RESERVE]: why the pass does not start, if it does
# not; RESERVE is the time it must leave unused at the end.
skip_reason() {
  local name=$1 flag=$2 reserve=${3:-0}
  if [ "${!flag:-0}" = 1 ]; then
    echo "asked ($flag=1)"
  elif [ "$plain_ok" != 1 ]; then
    echo "the plain pass failed"
  elif [ $((deadline - reserve - $(now))) -lt "$min_pass" ]; then
    echo "no time left: $((deadline - $(now)))s of ${budget}s"
  fi
}

# AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite.
reason=$(skip_reason asan EQ_SKIP_ASAN)
if [ -n "$reason" ]; then
  summary+=("asan skipped ($reason)")
else
  begin_pass asan
  make_room
  until=$(share 50)
  build_until build-asan "$until" -DCMAKE_BUILD_TYPE=Debug -DEQ_SANITIZE=address "${sanitizer_tree[@]}" \
    -- test_programs
  if built asan $?; then
    # Leaks are found; the suppressions name only system libraries.
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
      UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan "$until"
    describe asan
  fi
  end_pass
  finished_trees+=(build-asan)
fi

# Fuzz targets, in parallel on half the cores.
reason=$(skip_reason fuzz EQ_SKIP_FUZZ)
if [ -n "$reason" ]; then
  summary+=("fuzz skipped ($reason)")
else
  begin_pass fuzz
  make_room
  until=$(share 60)
  mkdir -p build-fuzz
  fuzz_log=build-fuzz/fuzz-pass.log
  EQ_FUZZ_DEADLINE=$until EQ_FUZZ_JOBS=$(( jobs > 1 ? jobs / 2 : 1 )) \
    timeout --kill-after=20 $((until - $(now))) \
    bash scripts/fuzz.sh "${EQ_FUZZ_SECONDS:-60}" 2>&1 | tee "$fuzz_log"
  status=${PIPESTATUS[0]}
  last=$(tail -n 1 "$fuzz_log")
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    summary+=("fuzz cut during its build or runs (time budget)")
  elif [ "$status" -ne 0 ]; then
    failed=1
    summary+=("fuzz failed (${last#fuzz: })")
  elif [[ "$last" == *"none run"* ]]; then
    summary+=("fuzz cut after its build (time budget)")
  elif [[ "$last" == *"(cut to"* ]]; then
    summary+=("fuzz cut: ${last#fuzz: }")
  else
    summary+=("fuzz whole (${last#fuzz: })")
  fi
  end_pass
fi

# ThreadSanitizer: the tests whose code runs threads (label "threads").
reason=$(skip_reason tsan EQ_SKIP_TSAN "$rerun_reserve")
if [ -n "$reason" ]; then
  summary+=("tsan skipped ($reason)")
else
  begin_pass tsan
  finished_trees+=(build-fuzz)
  make_room
  # The last pass stops its tests early enough for one test's rerun (at
  # most ctest's limit) to end within the budget.
  until=$(( deadline - rerun_reserve ))
  build_until build-tsan "$until" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEQ_SANITIZE=thread \
    "${sanitizer_tree[@]}" -- threaded_test_programs
  if built tsan $?; then
    # llvmpipe rasterises on the calling thread: its own workers hand work
    # over through fences the sanitizer cannot see.
    LP_NUM_THREADS=0 \
      TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
      run_suite build-tsan "$until" -L threads
    describe tsan
  fi
  end_pass
fi

for note in "${failure_notes[@]}"; do
  echo "failures of the first run:"
  echo "$note"
done
line="passes:"
separator=" "
for entry in "${summary[@]}"; do
  line+="$separator$entry"
  separator="; "
done
echo "$line"
exit "$failed"

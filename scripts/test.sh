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
# where its share ends; one that cannot start in time is skipped. The last
# line names every pass and whether it ran whole, was cut (and where) or was
# skipped (and why), with the wall time of each pass that started. A test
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
# Clones in other folders (CI's fresh clone) share the compiler cache.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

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

# run_suite DIR UNTIL [ctest selection...]: runs the tests, stopping any that
# still run at Unix time UNTIL (none: no stop), then runs the failed ones once
# more. Sets suite_ran, suite_total, suite_failed (failed both times),
# suite_cut (tests stopped or never started because time ran out) and
# suite_flaky (the names of tests that passed only on the second run).
run_suite() {
  local dir=$1 until=$2
  shift 2
  local log=$dir/test-pass.log
  local command=(ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 300 "$@")
  if [ "$until" != none ]; then
    # ctest takes a time of day, the next one to come.
    command+=(--stop-time "$(date -d "@$until" '+%H:%M:%S')")
  fi
  on_display "${command[@]}" 2>&1 | tee "$log"
  suite_total=$(ctest --test-dir "$dir" -N "$@" | sed -n 's/^Total Tests: //p')
  # Tests that time ran out on are ended by ctest as time-outs, reported just
  # before or after its "stop time" line (at most one per job before it):
  # they count as cut, not failed.
  read -r suite_ran suite_failed stopped < <(awk -v jobs="$jobs" '
    / Test +#[0-9]+: / {
      n++
      timeout[n] = /\*\*\*Timeout/
      # Skipped and disabled tests (opt-in writers) are not failures.
      bad[n] = /\*\*\*/ && !/\*\*\*Skipped/ && !/\*\*\*Not Run \(Disabled\)/
    }
    /The stop time has been passed/ { stop = n + 1 }
    END {
      for (i = 1; i <= n; i++) {
        if (stop && timeout[i] && i > stop - 1 - jobs) { continue }
        ran++
        failed += bad[i]
      }
      print ran + 0, failed + 0, (stop ? 1 : 0)
    }' "$log")
  suite_cut=$(( ${suite_total:-0} - suite_ran ))
  if [ "$stopped" = 0 ] && [ "$suite_cut" -gt 0 ]; then
    # Ended without reaching its stop time yet short of tests: ctest itself failed.
    suite_failed=$((suite_failed + suite_cut))
  fi
  suite_flaky=()
  local failed_list=$dir/Testing/Temporary/LastTestsFailed.log
  if [ "$suite_failed" -gt 0 ] && [ "$suite_failed" -le 20 ] && [ -f "$failed_list" ]; then
    local first still
    # "number:name" lines of the tests that failed.
    first=$(cat "$failed_list")
    # Each failed test's result line, then each failure with the lines that explain it.
    failure_notes+=("$(awk '/\*\*\*(Failed|Exception|Timeout)/ { print; next }
      /: Failure$|runtime error:|ERROR: AddressSanitizer|WARNING: ThreadSanitizer/ { left = 8 }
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
    summary+=("$name cut after $suite_ran of $suite_total tests (time budget)")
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

# begin_pass NAME: notes the start of a pass; end_pass adds its wall time to
# the pass's summary entry (the first one it added).
begin_pass() {
  pass_start=$(now)
  pass_entry=${#summary[@]}
  echo "== $1 pass: $((deadline - pass_start))s of the ${budget}s budget left"
}
end_pass() { summary[pass_entry]+=" in $(( $(now) - pass_start ))s"; }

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
plain_ok=$(( failed == 0 ))

skip_reason() {
  local name=$1 flag=$2
  if [ "${!flag:-0}" = 1 ]; then
    echo "asked ($flag=1)"
  elif [ "$plain_ok" != 1 ]; then
    echo "the plain pass failed"
  elif [ $((deadline - $(now))) -lt "$min_pass" ]; then
    echo "no time left: $((deadline - $(now)))s of ${budget}s"
  fi
}

# AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite.
reason=$(skip_reason asan EQ_SKIP_ASAN)
if [ -n "$reason" ]; then
  summary+=("asan skipped ($reason)")
else
  begin_pass asan
  until=$(share 50)
  build_until build-asan "$until" -DCMAKE_BUILD_TYPE=Debug -DEQ_SANITIZE=address "${sanitizer_tree[@]}" \
    -- test_programs
  if built asan $?; then
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan "$until"
    describe asan
  fi
  end_pass
fi

# Fuzz targets, in parallel on half the cores.
reason=$(skip_reason fuzz EQ_SKIP_FUZZ)
if [ -n "$reason" ]; then
  summary+=("fuzz skipped ($reason)")
else
  begin_pass fuzz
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
reason=$(skip_reason tsan EQ_SKIP_TSAN)
if [ -n "$reason" ]; then
  summary+=("tsan skipped ($reason)")
else
  begin_pass tsan
  until=$(( deadline ))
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

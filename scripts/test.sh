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
#
# The budget is a ceiling: every build, test run and rerun is given a stop
# time within it and is ended, with every process it started, shortly after
# that time should it still run, so the command ends within the budget and
# two minutes whatever hangs. With CI=true this holds for the plain pass as
# well (a plain pass cut short fails); without it the plain pass runs to its
# end however long it takes. Each later pass gets a share of the time left
# when it starts, less what the thread pass keeps for itself (time to start
# and to rerun its longest test), and is cut where its share ends; one that
# cannot start in time is skipped and says so. A pass that may be cut runs its tests from a
# start that the commit chooses, wrapping around, so that the runs of
# successive commits cover the whole suite between them. The last line names
# every pass and whether it ran whole, was cut (and the slice of tests it
# ran) or was skipped (and why), with the wall time of each pass that
# started and the share of its build's compilations that came from the
# compiler cache.
#
# A test that fails runs once more, alone, within the time its pass keeps
# for that (the longest limit on one test that the pass selects); so does
# one left without a result by a part of the run that ended before its
# stop time (ctest or its display could not start, something killed it).
# One that passes then does not fail its pass but is named in the last
# line, and the failure messages of its first run are printed just above
# it; one whose rerun did not run or gave no result stays failed. In the
# sanitizer passes a sanitizer report (any sanitizer's error, a
# ThreadSanitizer warning, a runtime error) in a test's first run fails the
# pass whatever its rerun did. A fuzz pass fails when a target left a
# reproducer of any kind, even when time ended the pass. What time ended is
# told by the clock: a build, test run or fuzz run killed before its time
# (by the out-of-memory killer, say) failed. The exit code is non-zero when
# any test or target failed.
#
# Environment: EQ_TEST_BUDGET, seconds for the whole command (default 4500:
# CI allows 90 minutes and the command must end before 80); EQ_SKIP_ASAN,
# EQ_SKIP_FUZZ, EQ_SKIP_TSAN=1 skip a pass; EQ_FUZZ_SECONDS; EQ_TEST_JOBS,
# parallel tests (default: the number of cores); CI=true bounds the plain
# pass too.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/fuzz_reproducers.sh
start=$(date +%s)
budget=${EQ_TEST_BUDGET:-4500}
deadline=$((start + budget))
jobs=${EQ_TEST_JOBS:-$(nproc)}
# Clones in other folders (CI's fresh clone) share the compiler cache: paths
# below the checkout are hashed relative to it, and no object's command line
# holds the checkout's path (eq_tree_paths in CMakeLists.txt). Room for the
# four trees of a commit and the one before it.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
bounded_plain=0
[ "${CI:-}" = true ] && bounded_plain=1

# The margins grow with the budget, so that a small budget (the tests of
# this command) plays out as the full one does. A later pass needs min_pass
# seconds to be worth starting (180 of 4500). A test run starts only with
# part_margin seconds left before its stop time (30 of 4500, at least 5).
# Whatever runs to a stop time is ended stop_slack seconds after it, when
# ctest should long have stopped by itself.
min_pass=$((budget / 25))
part_margin=$((budget / 150 > 5 ? budget / 150 : 5))
stop_slack=15

now() { date +%s; }
summary=()
failed=0

timeout --kill-after=5 "$budget" bash scripts/install-deps.sh || exit 1

# Commands that need a display get Xvfb's when there is none.
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1280x1024x24")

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

# bounded UNTIL COMMAND...: runs the command; with UNTIL (a Unix time, or
# none) the command and every process it started are ended stop_slack
# seconds after UNTIL. Its status: 124 or 137 when it was ended, 124 too
# when it could not start in time. 137 is also what a SIGKILL from outside
# gives (the out-of-memory killer's): time_ended tells them apart.
bounded() {
  local until=$1
  shift
  if [ "$until" = none ]; then
    "$@"
    return
  fi
  local left=$((until + stop_slack - $(now)))
  [ "$left" -gt 0 ] || return 124
  timeout --kill-after=5 "$left" "$@"
}

# time_ended UNTIL: true when Unix time UNTIL (none: never) has come, so
# that whatever ended now was ended by time, or ended as time ran out.
# ctest's stop time and this clock count whole seconds each their own way,
# so the second before UNTIL counts too.
time_ended() {
  [ "$1" != none ] && [ "$(now)" -ge $(($1 - 1)) ]
}

# bounded_to_log UNTIL LOG COMMAND...: bounded, with the command's output
# added to LOG and shown as it comes. No pipe: a process that outlives the
# command cannot keep this waiting for the end of its output.
bounded_to_log() {
  local until=$1 log=$2
  shift 2
  touch "$log"
  local from=$(($(stat -c %s "$log") + 1))
  bounded "$until" "$@" >>"$log" 2>&1 </dev/null &
  local pid=$!
  tail -f -s 0.2 -c "+$from" --pid="$pid" "$log"
  wait "$pid"
}

# stop_time UNTIL: ctest's --stop-time option for a Unix time. ctest takes a
# time of day and reads one already past as tomorrow's, which is why a run
# starts only while part_margin is left before it.
stop_time() {
  date -d "@$1" '+%H:%M:%S'
}

# list_tests DIR UNTIL: writes the tree's whole suite, as ctest lists it in
# JSON, to DIR/test-list.json; false when ctest could not list it in time.
list_tests() {
  bounded "$2" ctest --test-dir "$1" --show-only=json-v1 >"$1/test-list.json" 2>"$1/test-list.err"
}

# longest_limit LIST [LABEL]: the longest limit on one test, in seconds,
# among the tests of the listing (those labelled LABEL, when given); a test
# without a limit of its own has ctest's, 300.
longest_limit() {
  python3 - "$@" <<'EOF'
import json, sys
tests = json.load(open(sys.argv[1]))["tests"]
label = sys.argv[2] if len(sys.argv) > 2 else ""
longest = 0
for test in tests:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    if not label or label in (props.get("LABELS") or []):
        longest = max(longest, int(float(props.get("TIMEOUT") or 300)))
print(longest)
EOF
}

# run_suite DIR END RERUN [--rotate] [--sanitized] [--label LABEL]: runs
# the tree's tests (those labelled LABEL, when given) until Unix time END
# (none: no end), then the failed ones once more, alone. Every limit on one
# test holds (ctest's 300 s, or the test's own). RERUN says where the rerun
# ends: "within" END, the first run stopping early enough to leave it the
# longest limit on one test among those selected (or half the time left,
# when that is less); or "after" END, up to the budget's end, so that the
# first run takes all the time to END. A test that still runs at its stop
# time is stopped. --rotate: the tests run from a start that the commit
# chooses (test number = commit hash modulo the number of tests) to the
# last, then from the first; else from the first. --sanitized: a sanitizer
# report in a first run fails the test whatever its rerun does. A part of
# the run (a range of test numbers) that time ended, or that did not start
# for lack of time, leaves its tests without a result cut; a part that
# ended before its stop time, for whatever reason (ctest or its display
# could not start, something killed it), leaves them failed. Sets
# suite_total, suite_ran (tests that ran to a result), suite_failed (failed
# and not made up for by a rerun), suite_cut (stopped or never started
# because time ran out), suite_slice (with a cut: the slice that ran),
# suite_flaky (names of tests that passed only on their rerun),
# suite_reported (names of tests whose rerun passed after a first run with
# a sanitizer report) and suite_error (why no test could run, when none
# could).
run_suite() {
  local dir=$1 end=$2 rerun=$3
  shift 3
  local rotate=0 sanitized=0 label="" select=()
  while [ $# -gt 0 ]; do
    case $1 in
      --rotate) rotate=1 ;;
      --sanitized) sanitized=1 ;;
      --label) label=$2; select=(-L "$2"); shift ;;
    esac
    shift
  done
  local log=$dir/test-pass.log rerun_log=$dir/test-rerun.log state=$dir/test-state.json
  local failed_list=$dir/Testing/Temporary/LastTestsFailed.log
  local command=(ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 300 "${select[@]}")
  : >"$log"
  rm -f "$rerun_log" "$failed_list"
  mkdir -p "$(dirname "$failed_list")"
  suite_total=0 suite_ran=0 suite_failed=0 suite_cut=0 suite_slice="" suite_error=""
  suite_flaky=() suite_reported=()
  if ! list_tests "$dir" "$end"; then
    echo "== ctest could not list the tests of $dir:"
    tail -n 20 "$dir/test-list.err"
    suite_error="ctest could not list its tests"
    return
  fi
  local until=$end rerun_until=$end
  if [ "$end" != none ]; then
    if [ "$rerun" = within ]; then
      local keep half
      keep=$(($(longest_limit "$dir/test-list.json" "$label") + part_margin))
      half=$(($(now) + (end - $(now)) / 2))
      until=$((end - keep > half ? end - keep : half))
    else
      rerun_until=$((end + $(longest_limit "$dir/test-list.json" "$label") + part_margin))
      [ "$rerun_until" -le "$deadline" ] || rerun_until=$deadline
    fi
  fi
  local count start=1 status
  count=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["tests"]))' \
    "$dir/test-list.json")
  if [ "$rotate" = 1 ] && [ "$commit" != none ] && [ "${count:-0}" -gt 0 ]; then
    start=$((16#${commit:0:7} % count + 1))
  fi
  # Test numbers (-I): the whole suite's; with a label, ctest counts only
  # the tests that carry it. Each part is noted "FROM,TO,cut" when time
  # ended it or it never started for lack of time, else "FROM,TO,ended".
  local parts=("$start,$count")
  [ "$start" -gt 1 ] && parts+=("1,$((start - 1))")
  local part outcomes=()
  for part in "${parts[@]}"; do
    if [ "$until" = none ]; then
      bounded_to_log none "$log" "${display[@]}" "${command[@]}" -I "$part"
      outcomes+=("$part,ended")
    elif [ $((until - $(now))) -lt "$part_margin" ]; then
      outcomes+=("$part,cut")
    else
      bounded_to_log "$until" "$log" "${display[@]}" "${command[@]}" -I "$part" \
        --stop-time "$(stop_time "$until")"
      status=$?
      if time_ended "$until"; then
        if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
          echo "== ctest did not end by its stop time: ended"
        fi
        outcomes+=("$part,cut")
      else
        if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
          echo "== ctest was ended (status $status) before its stop time, not by the time budget"
        fi
        outcomes+=("$part,ended")
      fi
    fi
  done
  eval "$(python3 scripts/ctest_results.py first "$dir/test-list.json" "$log" "$start" \
    "$state" "$failed_list" "$label" "${outcomes[@]}")"
  if [ "$suite_cut" -gt 0 ] && [ "$rotate" = 1 ]; then
    suite_slice="tests #$start to #$suite_slice_last of #1 to #$count, wrapping, the start chosen by commit $commit"
  fi
  if [ -s "$failed_list" ]; then
    if [ "$rerun_until" = none ] || [ $((rerun_until - $(now))) -ge "$part_margin" ]; then
      local stop=()
      [ "$rerun_until" != none ] && stop=(--stop-time "$(stop_time "$rerun_until")")
      echo "== running the failed tests once more"
      bounded_to_log "$rerun_until" "$rerun_log" "${display[@]}" ctest --test-dir "$dir" \
        --rerun-failed -j1 --output-on-failure --timeout 300 "${select[@]}" "${stop[@]}"
    else
      echo "== no time left to run the failed tests once more"
    fi
  fi
  local notes=$dir/test-failure-notes.txt
  eval "$(python3 scripts/ctest_results.py final "$state" "$rerun_log" "$sanitized" "$notes")"
  [ -s "$notes" ] && failure_notes+=("$(cat "$notes")")
}

# describe NAME: the summary entry of a pass whose suite ran. The tests a
# pass counts are those time did not cut: those that ran and those that
# failed without a result.
describe() {
  local name=$1 counted=$((suite_total - suite_cut))
  if [ -n "$suite_error" ]; then
    failed=1
    summary+=("$name failed ($suite_error)")
  elif [ "$suite_ran" -eq 0 ]; then
    failed=1
    summary+=("$name failed (no test ran)")
  elif [ "$suite_failed" -gt 0 ]; then
    failed=1
    local entry="$name failed ($suite_failed of $counted tests"
    if [ "${#suite_reported[@]}" -gt 0 ]; then
      entry+=", ${#suite_reported[@]} of them with a sanitizer report in the first run and a rerun that passed: ${suite_reported[*]}"
    fi
    [ "$suite_cut" -gt 0 ] && entry+="; $suite_cut cut by the time budget"
    summary+=("$entry)")
  elif [ "$suite_cut" -gt 0 ] && [ "$name" = plain ]; then
    failed=1
    summary+=("$name failed (cut by the time budget after $counted of $suite_total tests)")
  elif [ "$suite_cut" -gt 0 ]; then
    summary+=("$name cut after $counted of $suite_total tests (time budget): ran $suite_slice")
  else
    summary+=("$name whole ($counted tests)")
  fi
  if [ "${#suite_flaky[@]}" -gt 0 ]; then
    summary+=("$name: ${#suite_flaky[@]} passed only on a second run: ${suite_flaky[*]}")
  fi
}

# build_until DIR UNTIL cmake-options... [-- targets...]: configures and
# builds, ending at Unix time UNTIL (none: no end); its status, 124 or 137
# when it was ended.
build_until() {
  local dir=$1 until=$2
  shift 2
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  # Configured every time, so a tree left by an earlier run takes the options.
  bounded "$until" cmake -S "$root" -B "$dir" -G Ninja "${options[@]}" >/dev/null || return
  bounded "$until" cmake --build "$dir" ${EQ_BUILD_JOBS:+-j "$EQ_BUILD_JOBS"} \
    ${targets[@]+--target "${targets[@]}"}
}

# built NAME STATUS UNTIL: true when the pass's build, which had to end by
# UNTIL, ended with STATUS 0; else notes why the pass went no further
# (stopped by the budget, or failed).
built() {
  case $2 in
    0) return 0 ;;
    124 | 137)
      if ! time_ended "$3"; then
        failed=1
        summary+=("$1 failed (build ended with status $2 before its time)")
      elif [ "$1" = plain ]; then
        failed=1
        summary+=("plain failed (cut during its build by the time budget)")
      else
        summary+=("$1 cut during its build (time budget)")
      fi
      ;;
    *)
      failed=1
      summary+=("$1 failed (build)")
      ;;
  esac
  return 1
}

# share PERCENT KEEP: the Unix time at which a pass starting now must end to
# leave the passes after it KEEP seconds and its share of the rest.
share() {
  local left=$((deadline - $(now) - $2))
  echo $(($(now) + left * $1 / 100))
}

# make_room: when the disk holding the checkout has less than 15 GB free,
# removes the trees of the passes that have run (a later pass needs none of
# them), so that the next tree finds room to build. Fuzz reproducers stay.
make_room() {
  local free_kb tree
  free_kb=$(df -Pk "$root" | awk 'NR == 2 { print $4 }')
  [ "${free_kb:-0}" -lt $((15 * 1024 * 1024)) ] || return 0
  for tree in "${finished_trees[@]}"; do
    [ -d "$tree" ] || continue
    echo "== disk: $((free_kb / 1024 / 1024)) GB free; removing $tree, whose pass has run"
    find "$tree" -mindepth 1 -maxdepth 1 ! -name fuzz-artifacts -exec rm -rf {} +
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
  summary[pass_entry]+=" in $(($(now) - pass_start))s, $cache"
}

# What every sanitizer tree leaves out: benchmarks, and generating the packs
# (the plain tree's, in content/, are the same bytes).
sanitizer_tree=(-DEQ_BENCH=OFF -DEQ_GENERATE_CONTENT=OFF)

# Plain pass: always, whole; under CI=true within the budget.
begin_pass plain
plain_end=none
[ "$bounded_plain" = 1 ] && plain_end=$deadline
build_until build "$plain_end" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if built plain $? "$plain_end"; then
  run_suite build "$plain_end" within
  describe plain
fi
end_pass
finished_trees+=(build)
plain_ok=$((failed == 0))

# The longest limit on one test of the pass that runs the tests labelled
# LABEL (all, without one): the time a pass keeps for one test's rerun.
reserve_for() {
  if [ -f build/test-list.json ]; then
    echo $(($(longest_limit build/test-list.json "$@") + part_margin))
  else
    echo $((300 + part_margin))
  fi
}

# What the thread pass keeps for itself of the time that the passes before
# it share: enough to start, and its rerun's reserve. (The fuzz pass fits
# its runs to whatever time it gets.)
tsan_reserve=$(reserve_for threads)
tsan_keeps=$((min_pass + tsan_reserve))
[ "${EQ_SKIP_TSAN:-0}" = 1 ] && tsan_keeps=0

# skip_reason NAME FLAG KEEP [RESERVE]: why the pass does not start, if it
# does not; KEEP is what the passes after it keep, RESERVE the time it must
# leave unused at its own end.
skip_reason() {
  local name=$1 flag=$2 keep=$3 reserve=${4:-0}
  if [ "${!flag:-0}" = 1 ]; then
    echo "asked ($flag=1)"
  elif [ "$plain_ok" != 1 ]; then
    echo "the plain pass failed"
  elif [ $((deadline - keep - reserve - $(now))) -lt "$min_pass" ]; then
    echo -n "no time left: $((deadline - $(now)))s of ${budget}s, ${min_pass}s needed"
    [ "$reserve" -gt 0 ] && echo -n " and ${reserve}s kept for a rerun"
    [ "$keep" -gt 0 ] && echo -n " and ${keep}s kept for the passes after it"
    echo
  fi
}

# AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite. A rerun
# may take the time kept for one from the passes after it.
reason=$(skip_reason asan EQ_SKIP_ASAN "$tsan_keeps")
if [ -n "$reason" ]; then
  summary+=("asan skipped ($reason)")
else
  begin_pass asan
  make_room
  until=$(share 50 "$tsan_keeps")
  build_until build-asan "$until" -DCMAKE_BUILD_TYPE=Debug -DEQ_SANITIZE=address "${sanitizer_tree[@]}" \
    -- test_programs
  if built asan $? "$until"; then
    # Leaks are found; the suppressions name only system libraries.
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
      UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan "$until" after --rotate --sanitized
    describe asan
  fi
  end_pass
  finished_trees+=(build-asan)
fi

# Fuzz targets, in parallel on half the cores. The pass fails on any
# reproducer a target left during it (named as fuzz_reproducers.sh says),
# even when time ended the pass before fuzz.sh could say so.
reason=$(skip_reason fuzz EQ_SKIP_FUZZ "$tsan_keeps")
if [ -n "$reason" ]; then
  summary+=("fuzz skipped ($reason)")
else
  begin_pass fuzz
  make_room
  until=$(share 60 "$tsan_keeps")
  mkdir -p build-fuzz/fuzz-artifacts
  fuzz_log=build-fuzz/fuzz-pass.log
  fuzz_begun=build-fuzz/fuzz-pass.begun
  : >"$fuzz_log"
  touch "$fuzz_begun"
  EQ_FUZZ_DEADLINE=$until EQ_FUZZ_JOBS=$((jobs > 1 ? jobs / 2 : 1)) \
    bounded_to_log "$until" "$fuzz_log" bash scripts/fuzz.sh "${EQ_FUZZ_SECONDS:-60}"
  status=$?
  last=$(tail -n 1 "$fuzz_log")
  reproducers=$(fuzz_reproducers build-fuzz/fuzz-artifacts "$fuzz_begun")
  if [ -n "$reproducers" ]; then
    failed=1
    summary+=("fuzz failed ($(wc -l <<<"$reproducers") reproducers: $(tr '\n' ' ' <<<"$reproducers" | sed 's/ $//'))")
  elif { [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; } && time_ended "$until"; then
    summary+=("fuzz cut during its build or runs (time budget)")
  elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    failed=1
    summary+=("fuzz failed (ended with status $status before its time)")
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

# ThreadSanitizer: the tests whose code runs threads (label "threads"). The
# last pass stops its tests early enough for one test's rerun to end within
# the budget.
reason=$(skip_reason tsan EQ_SKIP_TSAN 0 "$tsan_reserve")
if [ -n "$reason" ]; then
  summary+=("tsan skipped ($reason)")
else
  begin_pass tsan
  finished_trees+=(build-fuzz)
  make_room
  until=$((deadline - tsan_reserve))
  build_until build-tsan "$until" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEQ_SANITIZE=thread \
    "${sanitizer_tree[@]}" -- threaded_test_programs
  if built tsan $? "$until"; then
    # llvmpipe rasterises on the calling thread: its own workers hand work
    # over through fences the sanitizer cannot see.
    LP_NUM_THREADS=0 \
      TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
      run_suite build-tsan "$deadline" within --rotate --sanitized --label threads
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

#!/usr/bin/env python3
"""The test command (scripts/test.sh) on a stand-in project, as CI runs it.

  test_command_test.py CASE    runs one case of the table; exits 0 when the
                               command did what the case expects
  test_command_test.py --list  the cases' names

Each case copies the command, with build.sh, into a fresh folder beside a
stand-in project (stand_in/): tests that pass, fail, fail once, hang, print
a sanitizer report or kill ctest, in the plain, address or thread tree as
the case says; a build of a sanitizer tree that is killed; a fuzz.sh that
runs cleanly, leaves reproducers named as fuzz.sh names them and then hangs,
or is killed; an xvfb-run that runs the command without a display or fails
to start. The folder is a git checkout whose commit makes the cut passes
start at the test the case names. The command runs with CI=true and the
case's budget; the case checks its exit code, that it ended within the
budget and two minutes, and the words of its last line (those it must have
and those it must not), and what must be printed above that line.

EQ_TEST_COMMAND_SCRIPTS names another folder to take test.sh, build.sh and
ctest_results.py from (to try an earlier version of the command). The
naming of fuzz reproducers (fuzz_reproducers.sh) always comes from this
source: it is the real fuzz.sh's, which the stand-in fuzz.sh plays.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import case_table

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
# How long a command may run past its budget.
OVERRUN = 120

# Four tests, #1 to #4; the thread pass runs C and D. A test behaves as
# its row says in the plain, address and thread trees.
PASSING = {"A": ("pass", "pass", "pass"), "B": ("pass", "pass", "pass"),
           "C": ("pass", "pass", "pass"), "D": ("pass", "pass", "pass")}
LIMIT = 10
HANG_LIMIT = 200


def reproducer_kinds():
    """The kinds of reproducer libFuzzer writes, as fuzz_reproducers.sh lists them."""
    return subprocess.run(
        ["bash", "-c", 'source "$1"; echo "${fuzz_reproducer_kinds[@]}"', "kinds",
         os.path.join(SOURCE, "scripts", "fuzz_reproducers.sh")],
        check=True, capture_output=True, text=True).stdout.split()


KINDS = reproducer_kinds()
ARTIFACTS = "build-fuzz/fuzz-artifacts/fuzz_frame_receive-"


def case(budget, exit_code, words, tests=None, start=1, fuzz="ok", display_fails_for="",
         limits=None, printed=(), absent=(), kill_build=""):
    """display_fails_for: words (separated by spaces) any of which, in a
    command, makes the display fail to start; kill_build: the tree
    (address or thread) whose build is killed."""
    rows = dict(PASSING)
    rows.update(tests or {})
    return {"budget": budget, "exit": exit_code, "words": words, "tests": rows, "start": start,
            "fuzz": fuzz, "display_fails_for": display_fails_for, "limits": limits or {},
            "printed": printed, "absent": absent, "kill_build": kill_build}


CASES = {
    "everyPassRunsWholeAndExitsZero": case(
        600, 0, ["plain whole (4 tests)", "asan whole (4 tests)", "fuzz whole",
                 "tsan whole (2 tests)"], start=3),
    "aTestThatFailsTwiceFailsThePlainPass": case(
        600, 1, ["plain failed (1 of 4 tests)", "asan skipped (the plain pass failed)"],
        tests={"B": ("fail", "pass", "pass")}),
    # The cut passes start at #3: their first part runs #3 and #4, the second #1 and #2.
    "aFlakyAndAFailingTestInTheFirstPartFail": case(
        600, 1, ["asan failed (1 of 4 tests)", "asan: 1 passed only on a second run: C"],
        tests={"C": ("pass", "flaky", "pass"), "D": ("pass", "fail", "pass")}, start=3),
    "aFlakyTestInTheSecondPartDoesNotHideAFailureInTheFirst": case(
        600, 1, ["asan failed (1 of 4 tests)", "asan: 1 passed only on a second run: A"],
        tests={"A": ("pass", "flaky", "pass"), "D": ("pass", "fail", "pass")}, start=3),
    "aFlakyTestInTheFirstPartIsNamedOnce": case(
        600, 0, ["asan whole (4 tests)", "asan: 1 passed only on a second run: C;"],
        tests={"C": ("pass", "flaky", "pass")}, start=3),
    "aFlakyTestInTheSecondPartIsNamedOnce": case(
        600, 0, ["asan whole (4 tests)", "asan: 1 passed only on a second run: A;"],
        tests={"A": ("pass", "flaky", "pass")}, start=3),
    "aSanitizerReportFailsThePassThoughTheRerunPasses": case(
        600, 1, ["asan failed (1 of 4 tests, 1 of them with a sanitizer report", "fuzz whole",
                 "tsan whole (2 tests)"],
        tests={"B": ("pass", "report", "pass")}, start=3,
        printed=["ERROR: AddressSanitizer: heap-use-after-free"]),
    "aRerunWhoseDisplayCannotStartLeavesTheFailure": case(
        600, 1, ["plain failed (1 of 4 tests)"], tests={"B": ("flaky", "pass", "pass")},
        display_fails_for="--rerun-failed"),
    "aRerunThatCannotFindTheTestLeavesTheFailure": case(
        600, 1, ["plain failed (1 of 4 tests)"], tests={"B": ("gone", "pass", "pass")}),
    "aHangInThePlainPassEndsWithinTheBudget": case(
        40, 1, ["plain failed (cut by the time budget after 3 of 4 tests)",
                "asan skipped (the plain pass failed)"],
        tests={"A": ("hang", "pass", "pass")}, limits={"A": HANG_LIMIT}),
    "aHangInARerunEndsWithinTheBudget": case(
        40, 1, ["plain failed (1 of 4 tests)"],
        tests={"A": ("flaky-hang", "pass", "pass")}, limits={"A": HANG_LIMIT}),
    "aFuzzCrashFailsThePassThatTimeEnded": case(
        40, 1, ["fuzz failed (1 reproducers: " + ARTIFACTS + "crash-"],
        fuzz="crash-then-hang"),
    # With this budget the fuzz pass starts and its stand-in hangs until the
    # pass's share of the time ends.
    "aFuzzReproducerOfEveryKindFailsThePassThatTimeEnded": case(
        150, 1, ["fuzz failed (%d reproducers: " % len(KINDS)]
        + [ARTIFACTS + kind + "-" for kind in KINDS],
        fuzz="every-kind-then-hang"),
    # The address pass's first part (#3 and #4) and the rerun cannot start
    # their display; in its second part A hangs until time cuts it.
    "aPartThatCannotStartFailsThoughAnotherPartIsCut": case(
        150, 1, ["asan failed (2 of 3 tests; 1 cut by the time budget)"],
        tests={"A": ("pass", "hang", "pass")}, limits={"A": HANG_LIMIT}, start=3,
        display_fails_for="3,4 --rerun-failed",
        printed=["Test #3: C: no result", "Test #4: D: no result"]),
    # With a label ctest's -I counts only the labelled tests: of the thread
    # pass's parts "3,4" and "1,2", the second runs C and D, and time cuts
    # it. C's limit leaves the pass room to start, and its stop time (half
    # the time left) comes first.
    "aHangInTheThreadPassIsCutWithItsPart": case(
        150, 0, ["tsan cut after 1 of 2 tests (time budget)"],
        tests={"C": ("pass", "pass", "hang")}, limits={"C": 100}, start=3),
    "aThreadSanitizerCrashFailsThePassThoughTheRerunPasses": case(
        600, 1, ["tsan failed (1 of 2 tests, 1 of them with a sanitizer report in the first run "
                 "and a rerun that passed: C"],
        tests={"C": ("pass", "pass", "tsan-segv")}, start=3,
        printed=["ERROR: ThreadSanitizer: SEGV on unknown address"]),
    # A SIGKILL long before the stop time, as from the out-of-memory killer:
    # of ctest in the address pass's first part (the second part still
    # runs), of the fuzz run and of the thread tree's build.
    "anOutsideKillIsAFailureNotTheBudgets": case(
        150, 1, ["asan failed (1 of 4 tests)", "fuzz failed (", "tsan failed (build"],
        tests={"D": ("pass", "kill-ctest", "pass")}, start=3, fuzz="killed",
        kill_build="thread", absent=["passed only on a second run", "time budget"]),
}


def git(folder, *args):
    env = dict(os.environ, GIT_AUTHOR_NAME="stand-in", GIT_AUTHOR_EMAIL="stand-in@localhost",
               GIT_COMMITTER_NAME="stand-in", GIT_COMMITTER_EMAIL="stand-in@localhost",
               GIT_AUTHOR_DATE="2026-01-01T00:00:00Z", GIT_COMMITTER_DATE="2026-01-01T00:00:00Z")
    return subprocess.run(["git", "-C", folder] + list(args), env=env, check=True,
                          capture_output=True, text=True).stdout.strip()


def commit_starting_at(folder, start, count):
    """Commits until the commit's hash makes a cut pass start at test #start."""
    git(folder, "init", "-q")
    git(folder, "add", "-A")
    git(folder, "commit", "-q", "-m", "stand-in")
    for attempt in range(200):
        head = git(folder, "rev-parse", "HEAD")
        if int(head[:7], 16) % count + 1 == start:
            return
        git(folder, "commit", "-q", "--allow-empty", "-m", "stand-in %d" % attempt)
    raise RuntimeError("no commit starts at #%d" % start)


def make_project(folder, row, scripts):
    shutil.copytree(os.path.join(HERE, "stand_in"), folder, dirs_exist_ok=True)
    os.makedirs(os.path.join(folder, "scripts"))
    for name in ("test.sh", "build.sh", "ctest_results.py"):
        if os.path.exists(os.path.join(scripts, name)):
            shutil.copy(os.path.join(scripts, name), os.path.join(folder, "scripts", name))
    shutil.copy(os.path.join(SOURCE, "scripts", "fuzz_reproducers.sh"),
                os.path.join(folder, "scripts", "fuzz_reproducers.sh"))
    shutil.move(os.path.join(folder, "fuzz.sh"), os.path.join(folder, "scripts", "fuzz.sh"))
    with open(os.path.join(folder, "scripts", "install-deps.sh"), "w") as f:
        f.write("exit 0\n")
    bin_dir = os.path.join(folder, "display-bin")
    os.makedirs(bin_dir)
    shutil.move(os.path.join(folder, "xvfb-run"), os.path.join(bin_dir, "xvfb-run"))
    with open(os.path.join(folder, "cases.cmake"), "w") as f:
        for name, (plain, address, thread) in sorted(row["tests"].items()):
            label = " threads" if name in ("C", "D") else ""
            f.write("stand_in(%s %s %s %s %d%s)\n" % (name, plain, address, thread,
                                                     row["limits"].get(name, LIMIT), label))
    with open(os.path.join(folder, ".gitignore"), "w") as f:
        f.write("build*/\n")
    commit_starting_at(folder, row["start"], len(row["tests"]))
    return bin_dir


def end_session(leader):
    """Ends every process of the session that the command led, however it
    grouped them."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[3]) == leader:
                os.kill(int(pid), signal.SIGKILL)
        except (OSError, IndexError, ValueError):
            pass


def run_case(name):
    row = CASES[name]
    scripts = os.environ.get("EQ_TEST_COMMAND_SCRIPTS") or os.path.join(SOURCE, "scripts")
    folder = tempfile.mkdtemp(prefix="eq-test-command-")
    try:
        bin_dir = make_project(folder, row, scripts)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "EQ_SKIP_ASAN",
                                                                 "EQ_SKIP_FUZZ", "EQ_SKIP_TSAN")}
        env.update(CI="true", EQ_TEST_BUDGET=str(row["budget"]), EQ_TEST_JOBS="2",
                   PATH=bin_dir + os.pathsep + env.get("PATH", ""),
                   STAND_IN_FUZZ=row["fuzz"],
                   STAND_IN_DISPLAY_FAILS_FOR=row["display_fails_for"],
                   STAND_IN_KILL_BUILD=row["kill_build"])
        began = time.monotonic()
        command = subprocess.Popen(["bash", os.path.join(folder, "scripts", "test.sh")],
                                   cwd=folder, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        limit = row["budget"] + OVERRUN
        try:
            output, _ = command.communicate(timeout=limit + 30)
            overran = False
        except subprocess.TimeoutExpired:
            end_session(command.pid)
            output, _ = command.communicate()
            overran = True
        wall = time.monotonic() - began
        end_session(command.pid)
        lines = output.decode("utf-8", "replace").splitlines()
        last = lines[-1] if lines else ""
        # The command's own output, set off so that what it shows of ctest
        # is never read as this test's results.
        for line in lines:
            print("| " + line)
        faults = []
        if overran:
            faults.append("still running %ds after its %ds budget: ended" % (limit + 30 - row["budget"],
                                                                             row["budget"]))
        elif command.returncode != row["exit"]:
            faults.append("exit code %d, expected %d" % (command.returncode, row["exit"]))
        if wall > limit:
            faults.append("ran %.0fs, more than its budget of %ds and %ds" % (wall, row["budget"],
                                                                           OVERRUN))
        for words in row["words"]:
            if words not in last:
                faults.append("the last line lacks: " + words)
        for words in row["absent"]:
            if words in last:
                faults.append("the last line has: " + words)
        for words in row["printed"]:
            if not any(words in line for line in lines[:-1]):
                faults.append("not printed above the last line: " + words)
        print("%s: exit %s in %.0fs of a %ds budget; last line: %s" % (
            name, "none" if overran else command.returncode, wall, row["budget"], last))
        for fault in faults:
            print("FAULT: " + fault)
        return 1 if faults else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)



if __name__ == "__main__":
    sys.exit(case_table.main(sys.argv, CASES, run_case, __doc__))

#!/usr/bin/env python3
"""Reads what ctest printed for the test command (scripts/test.sh).

  ctest_results.py first LIST LOG START STATE RERUN_LIST LABEL PART...
      LIST: `ctest --show-only=json-v1` of the whole suite; LOG: the console
      output of the pass's first run, every part of it; START: the test
      number the pass began at; LABEL: the label that selects the pass's
      tests, or "" for all; PART: "FROM,TO,HOW" for each part of the run,
      the range it gave ctest's -I (which, with a label, counts only the
      tests that carry it) and how it ended: "cut" when time ended it or it
      never started for lack of time, "ended" when it ended before its stop
      time, whether by itself or not.
      Writes the pass's state to STATE and the tests to run again, as ctest's
      "number:name" lines, to RERUN_LIST (empty when none or too many).
  ctest_results.py final STATE RERUN_LOG SANITIZED NOTES
      RERUN_LOG: the console output of the rerun, or a missing file when it
      did not run; SANITIZED: 1 in the sanitizer passes. Writes the first
      run's failure messages to NOTES.

Both print shell assignments (suite_total, suite_ran, suite_cut,
suite_failed, suite_slice_last, suite_flaky and suite_reported as arrays)
for the command to eval.

A test counts as failed when its first run failed, however it failed (a
result other than passed, skipped or disabled), or when it has no result
though its part ended before its stop time: ctest or its display failed to
start, or something other than time ended it. Only a part that time ended
cuts its tests: there a time-out shorter than the test's own limit was the
stop time's doing, and that test is cut, as are the tests that never
started.
A failed test passed only on a second run when the rerun's own output shows
it passed; a rerun that never ran, or that ended without a result for it,
leaves it failed. In the sanitizer passes a test whose first run printed a
sanitizer report stays failed whatever its rerun did: an intermittent race
or use-after-free is exactly what a quiet rerun hides.
"""

import json
import re
import shlex
import sys

# ctest's limit on a test that sets none (the test command passes --timeout).
DEFAULT_TIMEOUT = 300.0
# More failures than this are not run again: something broke for all of them.
MOST_RERUN = 20
# A time-out this much shorter than the test's own limit was the stop time's.
TIMEOUT_SLACK = 1.0

RESULT = re.compile(r"^\s*(?:\d+/\d+\s+)?Test\s+#(\d+): ")
ELAPSED = re.compile(r"([0-9.]+) sec\s*$")
# Lines that end a failed test's output block.
BLOCK_END = re.compile(r"^\s*(?:Start\s+\d+: |\d+% tests passed|The stop time has been passed)")
# Every sanitizer's error ("ERROR: ThreadSanitizer: SEGV ...", as well as
# AddressSanitizer's and LeakSanitizer's), ThreadSanitizer's warnings (a
# race) and UndefinedBehaviorSanitizer's runtime errors.
SANITIZER = re.compile(r"ERROR: [A-Za-z]*Sanitizer|WARNING: ThreadSanitizer|runtime error:")
# The lines of a first run's output that explain a failure.
EXPLAINS = re.compile(r": Failure$|" + SANITIZER.pattern)


def read_list(path, label):
    """{number: (name, timeout)} of the selected tests, and the whole count."""
    with open(path, encoding="utf-8", errors="replace") as f:
        listing = json.load(f)
    selected = {}
    tests = listing.get("tests", [])
    for index, test in enumerate(tests, start=1):
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        if label and label not in (props.get("LABELS") or []):
            continue
        timeout = props.get("TIMEOUT")
        selected[index] = (test["name"], float(timeout) if timeout else DEFAULT_TIMEOUT)
    return selected, len(tests)


def read_results(path):
    """{number: (status, elapsed, output lines, status line)} from a console
    log. A number seen twice keeps its last result."""
    results = {}
    current = None
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return results
    for line in lines:
        match = RESULT.match(line)
        if match:
            rest = line[match.end():]
            if "***" in rest:
                status = rest.split("***", 1)[1]
                status = ELAPSED.sub("", status).strip()
            elif re.search(r"\bPassed\b", rest):
                status = "Passed"
            else:
                status = "Unknown"
            elapsed = ELAPSED.search(rest)
            current = []
            results[int(match.group(1))] = (status, float(elapsed.group(1)) if elapsed else 0.0,
                                            current, line)
            continue
        if current is not None:
            if BLOCK_END.match(line):
                current = None
            else:
                current.append(line)
    return results


def ok(status):
    return status == "Passed" or status == "Skipped" or status.startswith("Not Run (Disabled)")


def assign(name, value):
    if isinstance(value, list):
        return "%s=(%s)" % (name, " ".join(shlex.quote(v) for v in value))
    return "%s=%s" % (name, shlex.quote(str(value)))


def read_parts(parts):
    """[(first, last, cut)] of "FROM,TO,HOW" arguments."""
    read = []
    for part in parts:
        first_index, last_index, how = part.split(",")
        read.append((int(first_index), int(last_index), how == "cut"))
    return read


def first(list_path, log_path, start, state_path, rerun_path, label, *parts):
    selected, count = read_list(list_path, label)
    results = read_results(log_path)
    parts = read_parts(parts)
    start = int(start)
    failed, cut = [], []
    last = start
    ran = 0
    # A test's index as -I counts it: its number, or with a label its place
    # among the tests that carry it.
    for index, (number, (name, limit)) in enumerate(selected.items(), start=1):
        in_cut_part = any(a <= index <= b and part_cut for a, b, part_cut in parts)
        result = results.get(number)
        if result is None:
            # Never started: for lack of time, or because its part ended
            # early (ctest or its display failed, something killed it), and
            # then it cannot be said to have passed.
            (cut if in_cut_part else failed).append(number)
            continue
        status, elapsed = result[0], result[1]
        if in_cut_part and status == "Timeout" and elapsed < limit - TIMEOUT_SLACK:
            cut.append(number)
            continue
        ran += 1
        if not ok(status):
            failed.append(number)
        # The test furthest from the start, counting on from it around the end.
        if count and (number - start) % count > (last - start) % count:
            last = number
    state = []
    for n in failed:
        status_line, output = (results[n][3], results[n][2]) if n in results else (
            "Test #%d: %s: no result" % (n, selected[n][0]), [])
        state.append({"number": n, "name": selected[n][0], "line": status_line,
                      "output": output})
    with open(state_path, "w", encoding="utf-8") as f:
        json.dump(state, f)
    with open(rerun_path, "w", encoding="utf-8") as f:
        if 0 < len(failed) <= MOST_RERUN:
            for n in failed:
                f.write("%d:%s\n" % (n, selected[n][0]))
    print(assign("suite_total", len(selected)))
    print(assign("suite_ran", ran))
    print(assign("suite_cut", len(cut)))
    print(assign("suite_slice_last", last))
    print(assign("suite_failed", len(failed)))


def final(state_path, rerun_log, sanitized, notes_path):
    with open(state_path, encoding="utf-8") as f:
        state = json.load(f)
    reran = read_results(rerun_log)
    flaky, reported, still = [], [], 0
    notes = []
    for test in state:
        number, name, output = test["number"], test["name"], test["output"]
        report = sanitized == "1" and any(SANITIZER.search(line) for line in output)
        rerun = reran.get(number)
        if rerun is not None and rerun[0] == "Passed":
            if report:
                reported.append(name)
            else:
                flaky.append(name)
        if rerun is None or rerun[0] != "Passed" or report:
            still += 1
        notes.append(test["line"])
        left = 0
        for line in output:
            if EXPLAINS.search(line):
                left = 8
            if left > 0:
                notes.append(line[:400])
                left -= 1
    with open(notes_path, "w", encoding="utf-8") as f:
        f.write("\n".join(notes[:80]) + ("\n" if notes else ""))
    print(assign("suite_failed", still))
    print(assign("suite_flaky", flaky))
    print(assign("suite_reported", reported))


def main(argv):
    if len(argv) >= 8 and argv[1] == "first":
        first(*argv[2:])
    elif len(argv) == 6 and argv[1] == "final":
        final(*argv[2:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

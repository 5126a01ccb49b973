#!/usr/bin/env python3
"""What libFuzzer really writes against what scripts/fuzz_reproducers.sh
says it writes: the test command finds a fuzz pass's reproducers with that
file and fuzz.sh names them with it.

  fuzz_reproducers_test.py KIND    builds a target that fails as KIND says,
                                   runs it as fuzz.sh does with the prefix
                                   the file gives, and checks that the
                                   file's search finds exactly what the run
                                   left, and nothing older or else
  fuzz_reproducers_test.py --list  the kinds
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import case_table

HERE = os.path.dirname(os.path.abspath(__file__))
NAMING = os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "fuzz_reproducers.sh")
TARGET = "fuzz_stand_in"
# Every kind of reproducer libFuzzer writes, each made by the target of
# fuzz_reproducers_target.cpp.
KINDS = ("crash", "leak", "oom", "timeout", "slow-unit")


def naming(*command):
    """Runs a shell command with the naming file sourced; its output's lines."""
    return subprocess.run(["bash", "-c", 'source "$0"; "$@"', NAMING] + list(command),
                          check=True, capture_output=True, text=True).stdout.splitlines()


def run_kind(kind):
    folder = tempfile.mkdtemp(prefix="eq-fuzz-reproducers-")
    try:
        binary = os.path.join(folder, TARGET)
        subprocess.run(["clang++", "-g", "-fsanitize=fuzzer,address",
                        os.path.join(HERE, "fuzz_reproducers_target.cpp"), "-o", binary],
                       check=True)
        artifacts = os.path.join(folder, "fuzz-artifacts")
        seeds = os.path.join(folder, "seeds")
        os.makedirs(artifacts)
        os.makedirs(seeds)
        with open(os.path.join(seeds, "seed"), "w") as f:
            f.write("seed")
        # What the search must pass over: a reproducer of an earlier run,
        # and the log fuzz.sh keeps beside the reproducers.
        earlier = os.path.join(artifacts, TARGET + "-crash-" + "0" * 40)
        open(earlier, "w").close()
        os.utime(earlier, (time.time() - 60, time.time() - 60))
        marker = os.path.join(folder, "fuzz-pass.begun")
        open(marker, "w").close()
        os.utime(marker, (time.time() - 30, time.time() - 30))
        log = os.path.join(artifacts, TARGET + ".log")
        prefix = naming("fuzz_artifact_prefix", artifacts, TARGET)[0]
        with open(log, "w") as out:
            status = subprocess.run(
                [binary, seeds, "-artifact_prefix=" + prefix, "-runs=0", "-timeout=5",
                 "-malloc_limit_mb=512", "-report_slow_units=1"],
                env=dict(os.environ, FUZZ_KIND=kind), stdout=out, stderr=subprocess.STDOUT,
                timeout=60).returncode
        written = sorted(os.path.join(artifacts, name) for name in os.listdir(artifacts)
                         if os.path.join(artifacts, name) not in (earlier, log))
        found = naming("fuzz_reproducers", artifacts, marker)
        print("%s: libFuzzer exited %d and wrote %s; the search found %s" % (
            kind, status, written, found))
        faults = []
        if len(written) != 1 or not os.path.basename(written[0]).startswith(
                os.path.basename(prefix) + kind + "-"):
            faults.append("libFuzzer did not write one %s reproducer under the prefix %s" % (
                kind, prefix))
        if found != written:
            faults.append("the search found %s, not what the run wrote" % found)
        for fault in faults:
            print("FAULT: " + fault)
        if faults:
            with open(log) as f:
                print(f.read()[-3000:])
        return 1 if faults else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)



if __name__ == "__main__":
    sys.exit(case_table.main(sys.argv, KINDS, run_kind, __doc__))

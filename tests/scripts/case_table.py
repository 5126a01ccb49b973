"""The command line of a table of cases that ctest runs one at a time."""

import sys


def main(argv, names, run, usage):
    """`SCRIPT --list` prints the names of the cases, one a line, for
    CMake to register; `SCRIPT NAME` runs one case and exits with what
    RUN(NAME) returns (0 when the case held); anything else prints USAGE."""
    if len(argv) == 2 and argv[1] == "--list":
        print("\n".join(names))
        return 0
    if len(argv) == 2 and argv[1] in names:
        return run(argv[1])
    sys.stderr.write(usage)
    return 2

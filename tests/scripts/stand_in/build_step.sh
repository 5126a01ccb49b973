#!/bin/sh
# build_step.sh TREE: the one build step of the stand-in project's test
# programs. When STAND_IN_KILL_BUILD names TREE (address or thread),
# it kills the build that runs it, the cmake above ninja, with SIGKILL, as
# the out-of-memory killer would.
[ "${STAND_IN_KILL_BUILD:-}" = "$1" ] || exit 0
pid=$$
while [ "$pid" -gt 1 ]; do
  # The fourth field of stat is the parent; no name here holds a space.
  pid=$(cut -d' ' -f4 "/proc/$pid/stat")
  if [ "$(cat "/proc/$pid/comm")" = cmake ]; then
    kill -KILL "$pid"
    exit 1
  fi
done
echo "build_step.sh: no cmake above this step" >&2
exit 1

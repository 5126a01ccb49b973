#!/usr/bin/env bash
# build.sh BUILD_DIR [cmake options...] [-- targets...]: configures (once)
# and builds the targets named, or everything; EQ_BUILD_JOBS limits the
# parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
[ $# -gt 0 ] && shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "${options[@]}"
fi
cmake --build "$dir" ${EQ_BUILD_JOBS:+-j "$EQ_BUILD_JOBS"} ${1+--target "$@"}

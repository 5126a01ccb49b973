#!/usr/bin/env bash
# build.sh BUILD_DIR [cmake options...]: configures (once) and builds
# everything; EQ_BUILD_JOBS limits the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "$@"
fi
cmake --build "$dir" ${EQ_BUILD_JOBS:+-j "$EQ_BUILD_JOBS"}

#!/usr/bin/env bash
# Stands in for scripts/fuzz.sh: one target that runs cleanly, or, with
# STAND_IN_FUZZ=crash-then-hang, one that leaves a crash reproducer and then
# runs until time ends it.
dir=$(cd "$(dirname "$0")/.." && pwd)/build-fuzz
mkdir -p "$dir/fuzz-artifacts"
if [ "${STAND_IN_FUZZ:-}" = crash-then-hang ]; then
  echo "==1==ERROR: AddressSanitizer: SEGV on unknown address" >"$dir/fuzz-artifacts/stand_in.log"
  echo x >"$dir/fuzz-artifacts/crash-da39a3ee5e6b4b0d3255bfef95601890afd80709"
  exec sleep 1000
fi
echo "fuzz stand_in: ok, 100 executions, 100/s, coverage 10"
echo "fuzz: 1 targets, 100 executions, 0 crashes"

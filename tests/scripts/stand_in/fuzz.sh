#!/usr/bin/env bash
# Stands in for scripts/fuzz.sh, as STAND_IN_FUZZ says:
#   ok                    one target runs cleanly;
#   crash-then-hang       the target fuzz_frame_receive leaves a crash
#                         reproducer, named as fuzz.sh names it, then runs
#                         until time ends it;
#   every-kind-then-hang  it leaves one reproducer of every kind libFuzzer
#                         writes, then runs until time ends it;
#   killed                it is killed (SIGKILL, as by the out-of-memory
#                         killer) long before its time.
source "$(dirname "$0")/fuzz_reproducers.sh"
dir=$(cd "$(dirname "$0")/.." && pwd)/build-fuzz
artifacts=$dir/fuzz-artifacts
target=fuzz_frame_receive
mkdir -p "$artifacts"
case ${STAND_IN_FUZZ:-ok} in
  crash-then-hang | every-kind-then-hang)
    kinds=(crash)
    [ "$STAND_IN_FUZZ" = every-kind-then-hang ] && kinds=("${fuzz_reproducer_kinds[@]}")
    echo "==1==ERROR: AddressSanitizer: SEGV on unknown address" >"$artifacts/$target.log"
    for kind in "${kinds[@]}"; do
      echo x >"$(fuzz_artifact_prefix "$artifacts" "$target")$kind-0123456789abcdef0123456789abcdef01234567"
    done
    exec sleep 1000
    ;;
  killed) kill -KILL $$ ;;
esac
echo "fuzz $target: ok, 100 executions, 100/s, coverage 10"
echo "fuzz: 1 targets, 100 executions, 0 crashes"

#!/usr/bin/env bash
# fuzz.sh [SECONDS]: configures a clang build dir (build-fuzz) with the
# libFuzzer targets and the address and undefined sanitizers, builds them and
# runs each for SECONDS (default 60) from its seed corpus in the repository.
# Exits non-zero when a target crashes (its reproducer is left in
# build-fuzz/fuzz-artifacts/). New inputs a run finds go to build-fuzz, never
# into the repository's seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir=$root/build-fuzz
targets=(fuzz_frame_receive fuzz_aes_decode fuzz_rsa_decode)

if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEQ_FUZZ=ON -DEQ_SANITIZE=address -DEQ_BENCH=OFF \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
fi
cmake --build "$dir" --target "${targets[@]}"

mkdir -p "$dir/fuzz-artifacts"
failed=0
for target in "${targets[@]}"; do
  work=$dir/fuzz-corpus/$target
  mkdir -p "$work"
  echo "== $target: ${seconds}s"
  if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$dir/tests/net/fuzz/$target" "$work" "$root/tests/net/fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/fuzz-artifacts/$target-"; then
    echo "== $target: FAILED"
    failed=1
  fi
done
exit $failed

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (GL tests
# under Xvfb when there is no display). Then, while time allows, the same
# suite again under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
start=$(date +%s)
bash scripts/install-deps.sh

run_suite() {
  local dir=$1
  if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$dir" -j"$(nproc)" --output-on-failure --timeout 300
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" \
      ctest --test-dir "$dir" -j"$(nproc)" --output-on-failure --timeout 300
  fi
}

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build

# The later passes run only while the time budget (EQ_TEST_BUDGET seconds for
# the whole command) leaves room for them.
budget=${EQ_TEST_BUDGET:-2700}
elapsed() { echo $(( $(date +%s) - start )); }

# The network decoders' fuzz targets, a short run each.
if [ "${EQ_SKIP_FUZZ:-0}" != 1 ] && [ $(( $(elapsed) * 2 )) -lt "$budget" ]; then
  bash scripts/fuzz.sh "${EQ_FUZZ_SECONDS:-60}"
else
  echo "fuzz pass skipped ($(elapsed)s of ${budget}s used)"
fi

if [ "${EQ_SKIP_ASAN:-0}" != 1 ] && [ $(( $(elapsed) * 5 / 2 )) -lt "$budget" ]; then
  bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DEQ_SANITIZE=address -DEQ_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan
else
  echo "sanitizer pass skipped ($(elapsed)s of ${budget}s used)"
fi

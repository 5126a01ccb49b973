#!/usr/bin/env bash
# Installs what is missing, builds the client and the content it reads (not
# the tests), and runs it from bin/ (under Xvfb when there is no display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -- client_with_content
cd bin
if [ -n "${DISPLAY:-}" ]; then
  exec ./emberquill
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./emberquill
fi

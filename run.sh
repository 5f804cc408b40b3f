#!/usr/bin/env bash
# Sets up, builds (Release) and starts Tessaro.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
APP=build-release/tessaro
if [ ! -x "$APP" ]; then
  echo "Tessaro built its core, but the app itself is not there yet."
  exit 0
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$APP" "$@"
fi
echo "No display found: running a short headless demo."
exec "$APP" --headless --frames 120 --wav tessaro-demo.wav --screenshot tessaro-demo.png "$@"

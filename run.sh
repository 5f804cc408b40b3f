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
DEMO=$(mktemp /tmp/tessaro-demo-XXXXXX.txt)
trap 'rm -f "$DEMO"' EXIT
cat > "$DEMO" <<'SCRIPT'
# A few notes played into the MIDI input, as from a keyboard, with a little time between.
frames 10
midi 90 3C 64
frames 20
midi 90 40 64
frames 20
midi 90 43 64
frames 40
midi 80 3C 00 80 40 00 80 43 00
frames 30
quit
SCRIPT
"$APP" --headless --seed 1 --script "$DEMO" --wav tessaro-demo.wav --screenshot tessaro-demo.png "$@"
echo "Wrote $(pwd)/tessaro-demo.wav (the sound) and $(pwd)/tessaro-demo.png (the last frame)."

#!/usr/bin/env bash
# Sets up, builds (Release) and starts Tessaro.
set -euo pipefail
# The folder it was run from: the demo writes its files there, and paths given as arguments
# mean what they meant there. Building happens in the repository's folder.
HERE="$PWD"
ROOT="$(cd "$(dirname "$0")" && pwd)"
cd "$ROOT"
./scripts/setup-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
APP="$ROOT/build-release/tessaro"
if [ ! -x "$APP" ]; then
  echo "Tessaro built its core, but the app itself is not there yet."
  exit 0
fi
cd "$HERE"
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
"$APP" --headless --seed 1 --script "$DEMO" --wav "$HERE/tessaro-demo.wav" --screenshot "$HERE/tessaro-demo.png" "$@"
echo "Wrote $HERE/tessaro-demo.wav (the sound) and $HERE/tessaro-demo.png (the last frame)."

#!/usr/bin/env bash
# ThreadSanitizer run of the program in its window with a real audio thread: the app built with
# ThreadSanitizer in build-tsan/, started on a private Xvfb with SDL's "disk" audio driver (a
# real SDL audio thread that writes the sound to a file at the device's pace), and played
# through real X pointer events (xdotool): keys, the pad, knobs, a preset from the browser and
# its ">>", then on the four-track page an armed track recorded after its count-in while keys
# are played, Stop, Play, Stop, and "Mix to AudioCopy". The app then quits on SIGTERM.
#
# Every ThreadSanitizer report goes to build-tsan/window-run/tsan.*; the script prints one
# SUMMARY line per distinct report and fails when there is any. Reports inside the GL driver,
# which is not built with ThreadSanitizer, are suppressed (scripts/tsan-window.supp). The click
# places are window points of the small screen (1024 x 768, the default size) as the pages lay
# them out; a change of layout must move them.
#
# Needs: build/bundle (from the gcc build), clang, Xvfb and xdotool.
# Usage: scripts/tsan-window-run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ -d build/bundle/assets ] || { echo "build/bundle is missing: run the gcc build first"; exit 1; }
for tool in clang++ Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup-deps.sh installs it)"; exit 1; }
done

echo "== build (clang, ThreadSanitizer, the program)"
CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF -DTESSARO_BUILD_TOOLS=OFF \
  -DTESSARO_BUNDLE_DIR="$root/build/bundle" \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j4 --target tessaro

out="$root/build-tsan/window-run"
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed, polling every 0.2 s.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

echo "== private X server"
# Xvfb picks a free display itself and writes its number: no clash with other runs.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$out/xvfb.log" &
xvfb_pid=$!
have_display() { grep -q . "$work/display"; }
wait_for 20 have_display || { echo "Xvfb gave no display"; cat "$out/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
echo "display $DISPLAY"

echo "== the app in its window"
mkdir -p "$work/documents" "$work/caches"
: > "$work/alsa.conf"
# The disk driver: a real audio thread, pacing itself like a sound card, writing to a file.
# An empty ALSA configuration keeps the MIDI ports off any sequencer of this machine.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
  ALSA_CONFIG_PATH="$work/alsa.conf" \
  TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 suppressions=$root/scripts/tsan-window.supp log_path=$out/tsan ${TSAN_OPTIONS:-}" \
  build-tsan/tessaro --documents "$work/documents" --caches "$work/caches" \
  --resources "$root/build/bundle" --size 1024x768 >"$out/app.log" 2>&1 &
app_pid=$!

started() { grep -q "startIO> Start Output AudioUnit" "$out/app.log"; }
wait_for 120 started || { echo "the app did not start its audio within 120 s"; cat "$out/app.log"; exit 1; }
window=""
find_window() { window=$(xdotool search --onlyvisible --name '^Tessaro$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
wait_for 60 find_window || { echo "no visible window named Tessaro"; cat "$out/app.log"; exit 1; }
echo "window $window"

steps=0
# A click: pointer down, a short hold, pointer up, at window point (x, y).
click() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1 sleep 0.15 mouseup 1
  steps=$((steps + 1))
}
# A drag from (x1, y1) to (x2, y2) in ten moves.
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  xdotool mousemove --window "$window" "$x1" "$y1" mousedown 1
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --window "$window" $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10)) sleep 0.03
  done
  xdotool mouseup 1
  steps=$((steps + 1))
}
# A few keys of the on-screen keyboard (white keys C3, D3, E3, F3, G3), each held a moment.
play_keys() {
  local x
  for x in 502 605 709 761 864; do
    xdotool mousemove --window "$window" "$x" 700 mousedown 1 sleep 0.3 mouseup 1
  done
  steps=$((steps + 1))
}
pause() { sleep "$1"; }

echo "== playing"
# The first page: keys, a drag across the pad, the filter and amp knobs.
play_keys
drag 200 150 600 380
drag 799 286 799 236   # CUTOFF
drag 799 393 799 353   # RESONANCE
drag 937 116 937 86    # CRUSH
drag 967 552 967 522   # VOLUME
play_keys
# Presets: the name opens the browser; a category, its first preset, then ">>" twice.
click 140 473
pause 1
click 90 245           # "pads"
pause 0.5
click 450 120          # its first preset
pause 0.5
click 659 88           # ">>"
pause 0.3
click 659 88
pause 0.5
play_keys
# The four-track page: arm track 1, Record (four beats of count-in), keys through the take, Stop.
click 486 18
pause 1
click 620 118          # track 1's R
click 346 393          # Record
pause 2.5              # the count-in at 120 BPM
play_keys
play_keys
click 160 393          # Stop
pause 1
click 98 393           # to the start
click 222 393          # Play
pause 3
click 160 393          # Stop
pause 0.5
# The mix-down: Options, "Mix to AudioCopy"; it ends with a copy in the documents' clipboard.
click 576 393
pause 0.5
click 720 544
mixed() { compgen -G "$work/documents/clipboard/copy-*.wav" >/dev/null; }
if wait_for 120 mixed; then mix="done"; else mix="not finished within 120 s"; fi
pause 1

echo "== quitting"
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
audio_bytes=$(stat -c %s "$work/audio.raw" 2>/dev/null || echo 0)

echo "steps played: $steps; mix-down: $mix; audio written by the audio thread: $audio_bytes bytes; app exit status: $status"
reports=$(cat "$out"/tsan.* 2>/dev/null | grep -c "^WARNING: ThreadSanitizer" || true)
if [ "$reports" != 0 ]; then
  echo "ThreadSanitizer reports: $reports (full reports in $out/tsan.*); distinct ones:"
  cat "$out"/tsan.* | grep "^SUMMARY: ThreadSanitizer" | sort | uniq -c
  exit 1
fi
echo "no ThreadSanitizer report"
[ "$status" = 0 ] || { echo "the app did not quit cleanly:"; tail -n 20 "$out/app.log"; exit 1; }

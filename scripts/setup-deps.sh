#!/usr/bin/env bash
# Installs every Debian package Tessaro needs to build, test and run.
# Idempotent: packages already installed are skipped; works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev
  # core libraries
  liblua5.1-0-dev libfreetype-dev libpng-dev
  # song import: decoding and resampling
  libsndfile1-dev libsamplerate0-dev
  # MIDI (the JACK dev package keeps apt from pulling the older JACK library)
  librtmidi-dev libjack-jackd2-dev jackd2 libasound2-dev
  # window, GL ES 1.1, audio device, headless EGL
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # window runs in tests: a private X server and pointer clicks
  xvfb xdotool
  # artwork generator and the UI typeface
  libcairo2-dev fonts-league-spartan
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
fi

echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"

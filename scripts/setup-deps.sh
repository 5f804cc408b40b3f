#!/usr/bin/env bash
# Installs every Debian package Tessaro needs to build, test and run.
# Idempotent: packages already installed are skipped; works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain; clang builds the sanitizer pass, whose reports are read through llvm-symbolizer
  # (llvm-14: /usr/lib/llvm-14/bin/llvm-symbolizer, beside clang's own tools)
  build-essential cmake pkg-config clang libclang-rt-14-dev llvm-14
  # the include-order check (scripts/check-layers.py: only the standard library)
  python3
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # core libraries
  liblua5.1-0-dev libfreetype-dev libpng-dev
  # sound files (WAV, AIFF, FLAC, Ogg, MP3) and resampling for song import
  libsndfile1-dev libsamplerate0-dev
  # MIDI (the JACK dev package keeps apt from pulling the older JACK library); jackd2 brings
  # the jackd that the JACK tests start and the clients the README uses (jack_connect, jack_lsp)
  librtmidi-dev libjack-jackd2-dev jackd2 libasound2-dev
  # window, GL ES 1.1, audio device, headless EGL
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # window runs in tests: a private X server and pointer clicks
  xvfb xdotool
  # artwork generator and the UI typeface
  libcairo2-dev fonts-league-spartan
  # the locale data for the comma-decimal locale that the preset tests write and read under
  locales
  # what the scripts and tests call besides: timeout, nproc, mktemp (coreutils), awk, sed,
  # grep, find, localedef (libc-bin), dpkg-query; all part of every Debian,
  # named so that none is reached only through another package
  coreutils mawk sed grep findutils libc-bin dpkg
)

# A locale whose decimal mark is a comma: presets must be written and read the same under it.
COMMA_LOCALE=de_DE.UTF-8
comma_locale_present() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ] && comma_locale_present; then
  echo "setup-deps: all ${#PACKAGES[@]} packages present, locale $COMMA_LOCALE generated"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup-deps: need root or sudo to install: ${missing[*]:-} ${COMMA_LOCALE}" >&2; exit 1
  fi
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

if ! comma_locale_present; then
  # locale-gen builds what /etc/locale.gen lists: the line is added or uncommented once.
  echo "setup-deps: generating the locale $COMMA_LOCALE"
  if [ -f /etc/locale.gen ] && grep -q "^# *$COMMA_LOCALE UTF-8" /etc/locale.gen; then
    $SUDO sed -i "s/^# *\($COMMA_LOCALE UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -qs "^$COMMA_LOCALE UTF-8" /etc/locale.gen; then
    echo "$COMMA_LOCALE UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
  comma_locale_present || { echo "setup-deps: the locale $COMMA_LOCALE could not be generated" >&2; exit 1; }
fi

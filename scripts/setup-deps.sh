#!/usr/bin/env bash
# Installs every Debian package Tessaro needs to build, test and run.
# Idempotent: packages already installed are skipped; works as root or through sudo.
# Never asks a question (sudo may ask for the password): every package tool runs with debconf's
# non-interactive frontend, and changed configuration files keep the local version. A run cut
# short (killed mid-install, no network) is finished by the next one: dpkg's interrupted work is
# configured first, and apt completes half-installed packages with what they depend on.
set -euo pipefail

PACKAGES=(
  # toolchain (test.sh builds with Ninja); clang builds the sanitizer pass, whose reports are read through llvm-symbolizer
  # (llvm-14: /usr/lib/llvm-14/bin/llvm-symbolizer, beside clang's own tools)
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev llvm-14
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
  # the tests' FUSE file system that refuses file locks (the test program mounts it itself,
  # so no fusermount is needed)
  libfuse3-dev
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

# Packages not fully installed: absent, or left unpacked or waiting for triggers by a run cut short.
find_missing() {
  missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
}
find_missing

if [ ${#missing[@]} -eq 0 ] && comma_locale_present; then
  echo "setup-deps: all ${#PACKAGES[@]} packages present, locale $COMMA_LOCALE generated"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup-deps: need root or sudo to install: ${missing[*]:-} ${COMMA_LOCALE}" >&2; exit 1
  fi
  sudo -n true 2>/dev/null || echo "setup-deps: installing needs root: sudo asks for your password"
fi

# Runs a command as root with the settings that keep the package tools from asking anything.
# sudo resets the environment, so they are passed on its command line through env.
#   DEBIAN_FRONTEND: debconf takes each answer from its default or from what was preseeded.
#   APT_LISTCHANGES_FRONTEND: apt-listchanges, where installed, would page news and wait.
#   NEEDRESTART_MODE: needrestart, where installed, lists services to restart instead of asking.
as_root() {
  $SUDO env DEBIAN_FRONTEND=noninteractive APT_LISTCHANGES_FRONTEND=none NEEDRESTART_MODE=l "$@"
}

# Another apt or dpkg (a second set-up, an upgrade) holds the lock for its whole run: wait for it
# rather than fail. A changed configuration file keeps the local version, unasked.
APT_OPTIONS=(-q -o DPkg::Lock::Timeout=600
  -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)

# dpkg's own record of work it began and did not finish (apt refuses to install until
# "dpkg --configure -a" has finished it), and packages left unpacked or half set up. dpkg reads
# its database only as root.
dpkg_interrupted() {
  [ -n "$(find /var/lib/dpkg/updates -maxdepth 1 -type f -name '[0-9]*' 2>/dev/null)" ] ||
    [ -n "$(as_root dpkg --audit 2>/dev/null)" ]
}

install_missing() {
  as_root apt-get "${APT_OPTIONS[@]}" install -y -f --no-install-recommends "${missing[@]}"
}

case " ${missing[*]} " in
  *" jackd2 "*)
    # jackd2 asks whether the audio group may run at realtime priority. A musician wants it
    # (JACK at realtime priority keeps small buffers without drop-outs), so the answer is yes:
    # /etc/security/limits.d/audio.conf grants the audio group realtime priority and locked
    # memory; who is in the group stays the administrator's choice. Set only while jackd2 is
    # not installed, so an answer given before is not overridden.
    echo "jackd2 jackd/tweak_rt_limits boolean true" | as_root debconf-set-selections ;;
esac

if [ ${#missing[@]} -gt 0 ] && dpkg_interrupted; then
  echo "setup-deps: finishing what an earlier, interrupted install left half done"
  as_root dpkg --force-confdef --force-confold --configure -a ||
    echo "setup-deps: dpkg --configure -a did not finish; apt tries the rest" >&2
  # What dpkg finished needs nothing from apt (which would also upgrade it).
  find_missing
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-deps: installing ${missing[*]}"
  # Without network the old package lists may still do; the install below says what failed.
  as_root apt-get "${APT_OPTIONS[@]}" update ||
    echo "setup-deps: the package lists could not be updated; trying with the ones there are" >&2
  if ! install_missing; then
    # apt stops when dpkg was interrupted while it waited for the lock: finish and try once more.
    if dpkg_interrupted && as_root dpkg --force-confdef --force-confold --configure -a && install_missing; then
      :
    else
      echo "setup-deps: not installed: ${missing[*]} (see apt's message above; run again to finish)" >&2
      exit 1
    fi
  fi
fi

if ! comma_locale_present; then
  # locale-gen builds what /etc/locale.gen lists: the line is added or uncommented once.
  echo "setup-deps: generating the locale $COMMA_LOCALE"
  if [ -f /etc/locale.gen ] && grep -q "^# *$COMMA_LOCALE UTF-8" /etc/locale.gen; then
    as_root sed -i "s/^# *\($COMMA_LOCALE UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -qs "^$COMMA_LOCALE UTF-8" /etc/locale.gen; then
    echo "$COMMA_LOCALE UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen
  comma_locale_present || { echo "setup-deps: the locale $COMMA_LOCALE could not be generated" >&2; exit 1; }
fi

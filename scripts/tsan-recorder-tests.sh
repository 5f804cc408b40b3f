#!/bin/sh
# ThreadSanitizer pass over the clip recorder's tests. The whole test program does not link
# under ThreadSanitizer, so the core is built with it in build-tsan/ and the recorder's test
# file is linked alone against it. Any ThreadSanitizer report fails the run.
#
# Usage: scripts/tsan-recorder-tests.sh [gtest arguments...]
set -eu
cd "$(dirname "$0")/.."
root=$PWD
CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF -DTESSARO_BUILD_TOOLS=OFF \
  -DTESSARO_BUNDLE_DIR="$root/build/bundle" \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j4 --target tessaro_core
packages="lua5.1-c++ freetype2 rtmidi sdl2 egl glesv1_cm libpng sndfile samplerate"
# shellcheck disable=SC2046
clang++ -std=c++20 -fsanitize=thread -O1 -g -Icode -Itests \
  -DTESSARO_VERSION='"3.0"' \
  -DTESSARO_DEFAULT_BUNDLE_DIR="\"$root/build/bundle/\"" -DTESSARO_BUNDLE_DIR="\"$root/build/bundle/\"" \
  -DTESSARO_SOURCE_DIR="\"$root\"" -DTESSARO_TEST_DATA_DIR="\"$root/tests/data\"" \
  $(pkg-config --cflags $packages) \
  tests/fourtrack/ClipRecorderTest.cpp tests/support/TempDir.cpp build-tsan/libtessaro_core.a \
  -lgtest -lgtest_main $(pkg-config --libs $packages) -lpthread -o build-tsan/clip_recorder_tsan
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" build-tsan/clip_recorder_tsan "$@"

#!/usr/bin/env bash
# Sets up, builds and runs Tessaro's whole test suite.
# Every build treats a compiler warning as an error (TESSARO_WERROR).
#   1. RelWithDebInfo build (assertions on) with gcc: every test.
#   2. Release build as ./run.sh makes it (gcc's -O3 inlining warns only there): built, not tested.
#   3. clang build with AddressSanitizer + UndefinedBehaviorSanitizer: every test again,
#      then each libFuzzer target for a bounded number of runs on its seed corpus.
# TESSARO_QUICK=1 skips steps 2 and 3 (for a fast local loop; CI never sets it).
# Step 3 needs llvm-symbolizer (scripts/find-symbolizer.sh): without one the run stops at once.
# A failure in step 1 or 2 stops the run before step 3. Each step's summary names the failed tests,
# the skipped ones with their reasons, and ends "tests: N passed, N failed, N skipped"
# (scripts/test-report.sh). The output ends with the time each phase took (wall and CPU time),
# then the summaries of the passes that ran: the last line is the closing line of the last one.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc)
# Many tests spend most of their time waiting (on a started program, a server, a rendered run):
# the test passes run half as many again as there are cores, so that a waiting test's core works.
TEST_JOBS=$((JOBS + (JOBS + 1) / 2))
# The GL driver (Mesa) keeps the shaders it compiles in a cache of its own, by default in the
# user's home; the tests' GL programs keep it in the build folder, where it is thrown away with it.
export MESA_SHADER_CACHE_DIR="$ROOT/build/mesa-shader-cache"
# Likewise the settings that libraries write on first use (the sound server's client keeps
# "pulse/" there when the window app opens the sound device): in the build folder, not the home.
export XDG_CONFIG_HOME="$ROOT/build/test-config"

# Each phase's wall time and CPU time, printed at the end (phase_summary). The CPU time is the
# user and system time of the commands the phase ran and waited for, read from this shell's
# /proc/PID/stat (cutime and cstime, in clock ticks): unlike the wall time it holds when other
# work shares the machine, and a phase that keeps N cores busy takes about CPU / N of wall time.
CLOCK_TICKS=$(getconf CLK_TCK)
phase_lines=()
phase_name=""
child_cpu() {  # sets cpu_user and cpu_sys to the ticks of this shell's finished children
  local stat
  read -r -a stat < "/proc/$$/stat"
  cpu_user=${stat[15]}
  cpu_sys=${stat[16]}
}
phase() {  # phase NAME: ends the phase running (if any) and starts the next
  phase_end
  phase_name=$1
  phase_wall=$EPOCHREALTIME
  child_cpu
  phase_user=$cpu_user
  phase_sys=$cpu_sys
  echo "== $1"
}
phase_end() {
  [ -n "$phase_name" ] || return 0
  child_cpu
  local wall user sys
  wall=$(awk -v a="$phase_wall" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')
  user=$((cpu_user - phase_user))
  sys=$((cpu_sys - phase_sys))
  phase_lines+=("$(printf '%-44s %6s s %7s s  (user %s s, system %s s)' "$phase_name" "$wall" \
    $(((user + sys + CLOCK_TICKS / 2) / CLOCK_TICKS)) $(((user + CLOCK_TICKS / 2) / CLOCK_TICKS)) \
    $(((sys + CLOCK_TICKS / 2) / CLOCK_TICKS)))")
  phase_name=""
}
phase_summary() {
  phase_end
  echo "-- time per phase                               wall       CPU"
  printf '%s\n' "${phase_lines[@]}"
  phase_name="in all"
  phase_wall=$START_WALL
  phase_user=0
  phase_sys=0
  phase_end
  echo "${phase_lines[-1]}"
}
START_WALL=$EPOCHREALTIME

# configure DIR ARGS...: CMake into DIR for Ninja, whose scheduling of the many compiler runs costs
# less than make's. A folder that another generator configured before is configured afresh.
configure() {
  local dir=$1
  shift
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  cmake -G Ninja -S . -B "$dir" "$@" >/dev/null
}

phase "set-up"
./scripts/setup-deps.sh

if [ "${TESSARO_QUICK:-0}" != "1" ]; then
  # The sanitizers name the frames of their reports through llvm-symbolizer; without it the
  # reports are bare addresses and no suppression can match. Checked before anything is built.
  SYMBOLIZER=$(./scripts/find-symbolizer.sh) || exit 1
fi

phase "include order"
python3 scripts/check-layers.py

phase "build (RelWithDebInfo)"
# The core and the test files compile in batches (TESSARO_UNITY, see CMakeLists.txt): parsing the
# same headers again for each file was most of their compile time.
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_WERROR=ON -DTESSARO_UNITY=ON
cmake --build build -j "$JOBS"

phase "tests"
ctest_status=0
(cd build && ctest -j "$TEST_JOBS" --output-on-failure --timeout 300) | tee build/ctest.log || ctest_status=$?
# Failed tests, skipped tests with their reasons, and the closing line, for the end of the output.
# Under CI=true a skip that the set-up should have prevented fails the run (scripts/test-report.sh).
report_status=0
./scripts/test-report.sh build > build/test-report.txt || report_status=$?
if [ "$ctest_status" != 0 ] || [ "$report_status" != 0 ]; then
  echo "== tests failed: the sanitizer build and fuzzing did not run"
  [ "$ctest_status" = 0 ] || echo "ctest exited with status $ctest_status"
  phase_summary
  cat build/test-report.txt
  exit 1
fi

if [ "${TESSARO_QUICK:-0}" = "1" ]; then
  echo "== TESSARO_QUICK=1: Release build, sanitizer build and fuzzing skipped"
  phase_summary
  cat build/test-report.txt
  exit 0
fi

phase "build (Release, as ./run.sh makes it)"
# Built apart from run.sh's build-release, which keeps warnings as warnings.
configure build-release-check -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF \
  -DTESSARO_BUILD_BENCH=OFF -DTESSARO_WERROR=ON
cmake --build build-release-check -j "$JOBS"

phase "build (clang, ASan + UBSan, fuzz targets)"
# The sanitizer build reuses the bundle the first build generated. The test program's common
# headers are precompiled here (TESSARO_TEST_PCH, see tests/CMakeLists.txt): parsing them was
# about a third of compiling each test file.
CC=clang CXX=clang++ configure build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_FUZZ=ON -DTESSARO_BUILD_TOOLS=OFF -DTESSARO_BUILD_BENCH=OFF \
  -DTESSARO_BUNDLE_DIR="$ROOT/build/bundle" -DTESSARO_WERROR=ON -DTESSARO_TEST_PCH=ON \
  -DTESSARO_UNITY=ON
cmake --build build-san -j "$JOBS"

phase "tests under the sanitizers"
# Leaks fail the run. The few objects meant to live until the process ends are named, each with
# its reason, in scripts/lsan.supp; anything else still allocated and unreachable at exit is a leak.
# Checked at the exit of every tessaro program the tests start and of every fuzz target; the test
# program itself launches the app many times in one process and skips its own check (see
# tests/support/LeakCheck.cpp). The reports name their frames through the symbolizer found above.
export ASAN_SYMBOLIZER_PATH=$SYMBOLIZER
# intercept_tls_get_addr=0: clang 14's runtime guesses the bounds of a dlopened library's
# thread storage from a header that older glibc wrote before it and today's does not; when a
# block happens to sit at that header's offset in its page, the leak check reads a made-up range
# and dies ("Tracer caught signal 11"). The blocks are glibc's own heap allocations, reachable
# from the thread's vector, so the leak check still sees everything they point to.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:external_symbolizer_path=$SYMBOLIZER"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0:external_symbolizer_path=$SYMBOLIZER"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:external_symbolizer_path=$SYMBOLIZER"
# One process per shard rather than one per test: sanitizer start-up is costly. The JACK suites
# run apart, one process each: libjack keeps threads for the process's clients and tears them
# all down when a later client finds its server gone, so they must not share a process with
# each other or with the rest. They run one after another (as under ctest: their clients share
# names, which libjack's handshake does not bear at the same moment); each process's servers have
# a name of their own (tests/platform/JackTestServer.cpp), so another run beside this one does
# not meet them.
# Each process's whole output goes to build-san/*.log; scripts/test-report.sh reads them all.
JACK_SUITES=(MidiJackEngine MidiJackOut MidiJackRestart MidiJackGone JackWindowRun JackServerGoneRun MidiJackNoteOffRun)
not_jack=-$(IFS=:; echo "${JACK_SUITES[*]/%/.*}")
SHARDS=$TEST_JOBS
rm -rf build-san/alone build-san/*.log
pids=()
logs=()
for ((i = 0; i < SHARDS; i++)); do
  GTEST_TOTAL_SHARDS=$SHARDS GTEST_SHARD_INDEX=$i timeout 1800 build-san/tests/tessaro_tests \
    --gtest_filter="$not_jack" > "build-san/shard-$i.log" 2>&1 &
  pids+=($!)
  logs+=("build-san/shard-$i.log")
done
(
  for suite in "${JACK_SUITES[@]}"; do
    status=0
    timeout 900 build-san/tests/tessaro_tests --gtest_filter="$suite.*" > "build-san/$suite.log" 2>&1 || status=$?
    echo "build-san/$suite.log $status"
  done
) > build-san/jack-suites.status &
jack_pid=$!
declare -A exit_status=()
for ((i = 0; i < SHARDS; i++)); do
  status=0
  wait "${pids[$i]}" || status=$?
  exit_status[${logs[$i]}]=$status
done
wait "$jack_pid"
while read -r log status; do
  logs+=("$log")
  exit_status[$log]=$status
done < build-san/jack-suites.status
# A test that found the app's screen class or pictures already chosen by an earlier test in its
# shard skips there; each such test runs again alone, in a process of its own, where it cannot
# skip for that reason. Its result there is the one that counts.
mapfile -t alone < <(./scripts/test-report.sh --gtest-rerun-alone "${logs[@]}")
if [ ${#alone[@]} -gt 0 ]; then
  echo "-- ${#alone[@]} tests that found an earlier test's screen in their shard run again, each alone"
  mkdir -p build-san/alone
  for ((i = 0; i < ${#alone[@]}; i++)); do
    printf '%s\tbuild-san/alone/%d.log\n' "${alone[$i]}" "$i"
  done > build-san/alone/list
  # Each run's exit status lands beside its log.
  xargs -P "$JOBS" -L 1 sh -c 'timeout 600 build-san/tests/tessaro_tests --gtest_filter="$0" > "$1" 2>&1;
    echo $? > "$1.status"' < build-san/alone/list
  while IFS=$'\t' read -r name log; do
    logs+=("$log")
    exit_status[$log]=$(cat "$log.status" 2>/dev/null || echo "no status")
  done < build-san/alone/list
fi
# The summary of the pass (failed tests, skipped ones with their reasons, the counts), and any
# process that ended other than by its tests' results (a crash, a sanitizer's abort, a time-out).
san_report_status=0
./scripts/test-report.sh --gtest "${logs[@]}" > build-san/test-report.txt || san_report_status=$?
san_failed=$san_report_status
for log in "${logs[@]}"; do
  status=${exit_status[$log]}
  if [ "$status" = 0 ] || { [ "$status" = 1 ] && [ "$san_report_status" != 0 ]; }; then continue; fi
  san_failed=1
  echo "-- $log: the process ended with status $status; its last lines:"
  tail -n 30 "$log"
done
if [ "$san_failed" != 0 ]; then
  echo "== tests under the sanitizers failed (each process's output: build-san/*.log)"
  phase_summary
  cat build-san/test-report.txt
  exit 1
fi
echo "-- $(tail -n 1 build-san/test-report.txt) under the sanitizers"

phase "fuzzing"
# Leak detection stays on (libFuzzer checks each input that allocates more than it frees).
# JOBS targets run at once, each on one core for at most 20000 inputs or 20 seconds, so the pass
# takes about 20 seconds for every JOBS targets. Each target's whole output goes to
# build-san/fuzz/<name>.log, a failing input beside it; once all have run, each one's last line is
# shown in turn, and the log's tail of each that failed, then the failed ones are listed.
fuzz_one() {
  local fuzzer=$1 name corpus work log scratch result
  name=$(basename "$fuzzer")
  corpus="fuzz/corpus/$name"
  log="build-san/fuzz/$name.log"
  result="build-san/fuzz/$name.result"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  # The target's temporary files go to a folder of its own, which must be empty at its exit.
  scratch=$(mktemp -d)
  if TMPDIR="$scratch" "$fuzzer" -runs=20000 -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="build-san/fuzz/$name-" "$work" > "$log" 2>&1; then
    if [ -n "$(ls -A "$scratch")" ]; then
      echo "-- $name left files behind in its temporary folder: $(ls -A "$scratch" | head -n 5 | tr '\n' ' ')" > "$result"
      echo failed >> "$result"
    else
      echo "-- $name: $(grep -a '^Done' "$log" | tail -n 1)" > "$result"
    fi
  else
    { echo "-- $name failed:"; tail -n 60 "$log"; echo failed; } > "$result"
  fi
  rm -rf "$work" "$scratch"
}
export -f fuzz_one
shopt -s nullglob
fuzzers=(build-san/fuzz/*_fuzz)
rm -f build-san/fuzz/*.result
[ "${#fuzzers[@]}" = 0 ] || printf '%s\n' "${fuzzers[@]}" | xargs -P "$JOBS" -I '{}' bash -c 'fuzz_one "$1"' _ '{}'
fuzz_failed=()
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  result="build-san/fuzz/$name.result"
  if [ ! -f "$result" ]; then
    echo "-- $name: no result (its run did not finish)"
    fuzz_failed+=("$name")
  elif [ "$(tail -n 1 "$result")" = failed ]; then
    sed '$d' "$result"
    fuzz_failed+=("$name")
  else
    cat "$result"
  fi
done
if [ "${#fuzz_failed[@]}" != 0 ]; then
  echo "fuzz targets failed: ${fuzz_failed[*]}"
  phase_summary
  exit 1
fi
echo "== all passed (fuzz targets clean, no leaks)"
phase_summary
echo "-- the gcc build:"
cat build/test-report.txt
echo "-- the sanitizer build:"
cat build-san/test-report.txt

#!/usr/bin/env bash
# Runs the whole gcc test suite on a busy machine: ctest nine tests at a time, pinned to two
# cores on which two endless busy loops also run, as a loaded developer machine or CI runner
# would. A test that holds only with cores to spare fails here.
#
# Usage: scripts/busy-check.sh [options]
#   --build DIR     the build folder (default "build"); built first as ./test.sh's gcc pass
#                   builds it (RelWithDebInfo, warnings as errors, unity batches)
#   --no-build      take the build folder as it stands (it must hold the test program)
#   --build-jobs N  compiler runs at once for the build (default: the number of cores)
#   --cores LIST    the cores the tests and the busy loops share, as taskset takes them
#                   (default: the last two cores, e.g. "6,7" on eight)
#   --jobs N        tests at once (default 9)
#   --loops N       busy loops on those cores (default 2)
#   --passes N      runs of the suite one after the other (default 1)
#   --timeout S     ctest's limit for a test that names none of its own (default 300)
#   -R REGEX        only the tests whose names match (ctest -R), e.g. to repeat a few
#
# Each pass's output goes to DIR/busy-check/pass-N/ (ctest.log, and the tests' own output in
# Testing/Temporary/LastTest.log); after each pass come its wall time, its failed and skipped
# tests and its closing line "tests: N passed, N failed, N skipped" (scripts/test-report.sh).
# The busy loops end with the script, however it ends. Exit status 0 when every pass passed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

build=build
do_build=1
build_jobs=$(nproc)
last=$(($(nproc) - 1))
cores="$((last > 0 ? last - 1 : 0)),$last"
jobs=9
loops=2
passes=1
timeout=300
regex=""
usage() { sed -n '/^# Usage/,/^# The busy loops/p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=${2:?}; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --build-jobs) build_jobs=${2:?}; shift 2 ;;
    --cores) cores=${2:?}; shift 2 ;;
    --jobs) jobs=${2:?}; shift 2 ;;
    --loops) loops=${2:?}; shift 2 ;;
    --passes) passes=${2:?}; shift 2 ;;
    --timeout) timeout=${2:?}; shift 2 ;;
    -R) regex=${2:?}; shift 2 ;;
    -h | --help) usage ;;
    *) echo "busy-check: unknown option $1" >&2; usage ;;
  esac
done
for number in "$build_jobs" "$jobs" "$loops" "$passes" "$timeout"; do
  [[ $number =~ ^[0-9]+$ ]] || { echo "busy-check: not a number: $number" >&2; exit 2; }
done
taskset -c "$cores" true 2>/dev/null || { echo "busy-check: these cores cannot be used here: $cores" >&2; exit 2; }

# As ./test.sh: the GL driver's shader cache and the libraries' settings stay in the build folder.
export MESA_SHADER_CACHE_DIR="$ROOT/$build/mesa-shader-cache"
export XDG_CONFIG_HOME="$ROOT/$build/test-config"

if [ "$do_build" = 1 ]; then
  echo "== build ($build)"
  if [ -f "$build/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_WERROR=ON -DTESSARO_UNITY=ON >/dev/null
  cmake --build "$build" -j "$build_jobs"
fi
[ -x "$build/tests/tessaro_tests" ] || { echo "busy-check: no test program in $build/tests" >&2; exit 1; }

# The busy loops: each a shell spinning on the tests' cores, ended on any exit of this script; a
# loop also ends by itself soon after the script is gone (killed where no trap runs).
loop_pids=()
stop_loops() {
  local pid
  for pid in "${loop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loop_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  loop_pids=()
}
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for ((i = 0; i < loops; i++)); do
  taskset -c "$cores" sh -c 'while kill -0 "$1" 2>/dev/null; do i=0; while [ $i -lt 20000 ]; do i=$((i + 1)); done; done' \
    busy-loop $$ &
  loop_pids+=($!)
done

echo "== $passes pass(es): $jobs tests at once on cores $cores beside $loops busy loop(s)${regex:+, tests matching $regex}"
status=0
summary=()
for ((pass = 1; pass <= passes; pass++)); do
  out="$build/busy-check/pass-$pass"
  rm -rf "$out"
  mkdir -p "$out/Testing/Temporary"
  start=$EPOCHREALTIME
  ctest_status=0
  (cd "$build" && taskset -c "$cores" ctest -j "$jobs" --output-on-failure --timeout "$timeout" \
    ${regex:+-R "$regex"}) > "$out/ctest.log" 2>&1 || ctest_status=$?
  wall=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')
  cp "$build/Testing/Temporary/LastTest.log" "$out/Testing/Temporary/" 2>/dev/null || true
  report_status=0
  ./scripts/test-report.sh "$out" > "$out/report.txt" || report_status=$?
  # The slowest tests, as ctest timed them.
  echo "-- pass $pass: $wall s; the slowest tests:"
  grep -E 'Test +#[0-9]+: .* sec' "$out/ctest.log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec.*/\2 \1/' |
    sort -rn | head -n 5 | sed 's/^/   /' || true
  cat "$out/report.txt"
  if [ "$ctest_status" != 0 ] || [ "$report_status" != 0 ]; then status=1; fi
  summary+=("pass $pass: $wall s, $(tail -n 1 "$out/report.txt")")
done
stop_loops
echo "== busy check on cores $cores, $jobs at once, $loops busy loop(s)"
printf '%s\n' "${summary[@]}"
# The closing line: every pass's tests together.
reports=()
for ((pass = 1; pass <= passes; pass++)); do reports+=("$build/busy-check/pass-$pass/report.txt"); done
awk '/^tests: / { p += $2; f += $4; s += $6 } END { printf "tests: %d passed, %d failed, %d skipped\n", p, f, s }' \
  "${reports[@]}"
exit $status

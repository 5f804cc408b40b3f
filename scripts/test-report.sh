#!/usr/bin/env bash
# Sums up a test run for ./test.sh, so that a reader need not scroll: the tests that failed, the
# tests that were skipped with the reason each gave (its GTEST_SKIP message), and the closing line
#   tests: N passed, N failed, N skipped
# Under CI=true a skip is a failure of the machine's set-up (scripts/setup-deps.sh installs what
# every test needs), unless its reason is one of the few below that depend on the machine itself:
# such a skip is marked as a limit of this machine and does not fail the run.
#
# Usage:
#   scripts/test-report.sh BUILD_DIR
#     a ctest run: reads BUILD_DIR/ctest.log (ctest's own output) and
#     BUILD_DIR/Testing/Temporary/LastTest.log (every test's output, which ctest writes on each run).
#   scripts/test-report.sh --gtest LOG...
#     runs of the test program itself (its full output, not --gtest_brief), such as the shards of
#     the sanitizer pass. A test that started and never ended failed (its process ended during
#     it); a test found in several logs counts by its result in the last of them.
#   scripts/test-report.sh --gtest-rerun-alone LOG...
#     prints, one a line, the tests those logs show skipped because an earlier test in the same
#     process had already set up what they need another way; each of them runs alone in a
#     process of its own.
# Exit status 0 when every test ran and passed (skips allowed as above), 1 otherwise.
set -euo pipefail

# Skip reasons that hang on the machine, not on what setup-deps.sh installs: these stay skips
# under CI, counted and named. A kernel or container may refuse the shared memory and the
# sockets that an installed JACK server needs (a jackd that is missing is a set-up failure).
# An ordinary user's test program mounts its small disks in a user namespace of its own, which
# a kernel or container may refuse (tests/support/SmallDisk.h; the words are its
# kMountRefusedHere); other reasons for a disk not mounted fail under CI. The FUSE file system
# without locks (tests/support/LocklessDisk.h) needs a /dev/fuse the test program may open and
# a mount the kernel allows: no FUSE in a container, or a /dev/fuse that is root's alone for an
# ordinary user's run, is a limit of the machine (the words are its kFuseRefusedHere); a server
# that does not start or answer fails under CI.
environment_skips=(
  'no JACK server could be started here: jackd exited at start-up'
  'no JACK server could be started here: jackd did not come up'
  'this machine refuses the tests a user namespace of their own'
  'this machine does not let the tests mount a FUSE file system'
)
# Skip reasons of a test that shares its process with earlier tests (the app's screen class and
# its pictures are chosen once a process); a run of that test alone does not skip.
one_process_skip='an earlier (launch|test) in this process'

# Each skipped test's reason in gtest's output: the lines it prints between "file:line: Skipped"
# and "[  SKIPPED ] Suite.Name", joined into one line. Prints "name<TAB>reason".
skip_reasons() {
  awk '
    /: Skipped$/ { on = 1; text = ""; next }
    on && /^\[  SKIPPED \] / {
      sub(/^\[  SKIPPED \] /, ""); sub(/ \([0-9]+ ms\)$/, "")
      if (length(text) > 300) text = substr(text, 1, 300) "..."
      print $0 "\t" text
      on = 0; next
    }
    on { line = $0; gsub(/^[[:space:]]+|[[:space:]]+$/, "", line)
         if (line != "") text = text (text == "" ? "" : " ") line }
  ' "$@"
}

# Every test's result in gtest's output, in the order the tests started: "passed<TAB>name",
# "failed<TAB>name<TAB>note", "skipped<TAB>name<TAB>reason". gtest's markers are found anywhere in
# a line: a test that printed text without a newline at its end puts its own before them.
gtest_results() {
  awk '
    function marked(marker) {  # the line from the marker on, or "" without it
      at = index($0, marker); return at ? substr($0, at) : ""
    }
    function test_name(line) {  # "[  FAILED  ] A/B.c/0, where GetParam() = 1 (3 ms)" -> A/B.c/0
      line = substr(line, 14); sub(/[ ,].*$/, "", line); return line
    }
    function ended_early() {
      if (running != "") print "failed\t" running "\tits process ended during the test (" file ")"
      running = ""
    }
    FNR == 1 { ended_early(); file = FILENAME }
    /: Skipped$/ { skipping = 1; text = ""; next }
    (m = marked("[ RUN      ] ")) != "" { ended_early(); running = test_name(m); skipping = 0; next }
    running == "" { next }
    (m = marked("[       OK ] ")) != "" && test_name(m) == running { print "passed\t" running; running = ""; next }
    (m = marked("[  FAILED  ] ")) != "" && test_name(m) == running { print "failed\t" running "\t"; running = ""; next }
    (m = marked("[  SKIPPED ] ")) != "" && test_name(m) == running {
      if (!skipping) text = ""
      if (length(text) > 300) text = substr(text, 1, 300) "..."
      print "skipped\t" running "\t" text; running = ""; skipping = 0; next
    }
    skipping { line = $0; gsub(/^[[:space:]]+|[[:space:]]+$/, "", line)
               if (line != "") text = text (text == "" ? "" : " ") line }
    END { ended_early() }
  ' "$@"
}

failed=()      # names, with a note where there is one
skipped=()     # names
declare -A reason=()
passed=0

case ${1:-} in
  --gtest | --gtest-rerun-alone)
    mode=$1
    shift
    [ $# -gt 0 ] || { echo "usage: scripts/test-report.sh $mode LOG..." >&2; exit 2; }
    declare -A result=() note=()
    order=()
    while IFS=$'\t' read -r what name why; do
      [ -n "${result[$name]+set}" ] || order+=("$name")
      result[$name]=$what
      note[$name]=$why
    done < <(gtest_results "$@")
    if [ "$mode" = --gtest-rerun-alone ]; then
      for name in "${order[@]}"; do
        [ "${result[$name]}" = skipped ] && [[ ${note[$name]} =~ $one_process_skip ]] && echo "$name"
      done
      exit 0
    fi
    for name in "${order[@]}"; do
      case ${result[$name]} in
        passed) passed=$((passed + 1)) ;;
        failed) failed+=("$name${note[$name]:+ (${note[$name]})}") ;;
        skipped) skipped+=("$name"); reason[$name]=${note[$name]} ;;
      esac
    done
    total=${#order[@]}
    ;;
  -*)
    echo "usage: scripts/test-report.sh BUILD_DIR | --gtest LOG... | --gtest-rerun-alone LOG..." >&2
    exit 2
    ;;
  *)
    build=${1:?usage: scripts/test-report.sh BUILD_DIR}
    summary=$build/ctest.log
    outputs=$build/Testing/Temporary/LastTest.log

    total=$(sed -n 's/.*tests passed, [0-9]* tests\{0,1\} failed out of \([0-9]*\).*/\1/p' "$summary" | tail -n 1)
    total=${total:-0}

    # ctest lists failed and skipped tests after its summary, one "  12 - Suite.Name (Why)" a line.
    listed() {  # the heading that opens the list
      awk -v heading="$1" '
        index($0, heading) == 1 { on = 1; next }
        on && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); print; next }
        on { on = 0 }
      ' "$summary"
    }
    mapfile -t failed < <(listed "The following tests FAILED:")
    mapfile -t skipped < <(listed "The following tests did not run:" | sed -n 's/ (Skipped)$//p')
    if [ -f "$outputs" ]; then
      while IFS=$'\t' read -r name why; do
        reason[$name]=$why
      done < <(skip_reasons "$outputs")
    fi
    passed=$((total - ${#failed[@]} - ${#skipped[@]}))
    ;;
esac

status=0
if [ "$total" -eq 0 ]; then
  echo "no test ran"
  status=1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed tests (${#failed[@]}):"
  printf '  %s\n' "${failed[@]}"
  status=1
fi

setup_failures=0
if [ ${#skipped[@]} -gt 0 ]; then
  echo "skipped tests (${#skipped[@]}):"
  for name in "${skipped[@]}"; do
    why=${reason[$name]:-no reason given}
    allowed=0
    for pattern in "${environment_skips[@]}"; do
      [[ $why == *"$pattern"* ]] && allowed=1
    done
    note=""
    if [ "${CI:-}" = "true" ] && [ $allowed = 0 ]; then
      note="  <- a set-up failure under CI"
      setup_failures=$((setup_failures + 1))
    elif [ "${CI:-}" = "true" ]; then
      note="  <- a limit of this machine"
    fi
    echo "  $name: $why$note"
  done
fi
if [ $setup_failures -gt 0 ]; then
  echo "set-up failure: $setup_failures tests were skipped that this machine should run" \
    "(scripts/setup-deps.sh installs what they need)"
  status=1
fi

echo "tests: $passed passed, $((${#failed[@]} + setup_failures)) failed, $((${#skipped[@]} - setup_failures)) skipped"
exit $status

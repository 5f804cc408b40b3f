#!/usr/bin/env bash
# Sums up a ctest run for ./test.sh, so that a reader need not scroll: the tests that failed, the
# tests that were skipped with the reason each gave (its GTEST_SKIP message), and the closing line
#   tests: N passed, N failed, N skipped
# Under CI=true a skip is a failure of the machine's set-up (scripts/setup-deps.sh installs what
# every test needs), unless its reason is one of the few below that depend on the machine itself.
#
# Usage: scripts/test-report.sh BUILD_DIR
#   reads BUILD_DIR/ctest.log (ctest's own output) and BUILD_DIR/Testing/Temporary/LastTest.log
#   (every test's output, which ctest writes on each run).
# Exit status 0 when every test ran and passed (skips allowed as above), 1 otherwise.
set -euo pipefail

build=${1:?usage: scripts/test-report.sh BUILD_DIR}
summary=$build/ctest.log
outputs=$build/Testing/Temporary/LastTest.log

# Skip reasons that hang on the machine, not on what setup-deps.sh installs: these stay skips
# under CI, counted and named. A kernel or container may refuse the shared memory and the
# sockets that an installed JACK server needs (a jackd that is missing is a set-up failure).
environment_skips=(
  'no JACK server could be started here: jackd exited at start-up'
  'no JACK server could be started here: jackd did not come up'
)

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

# Each skipped test's reason: the lines gtest prints between "file:line: Skipped" and
# "[  SKIPPED ] Suite.Name", joined into one line.
reasons() {
  [ -f "$outputs" ] || return 0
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
  ' "$outputs"
}
declare -A reason=()
while IFS=$'\t' read -r name why; do
  reason[$name]=$why
done < <(reasons)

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
    fi
    echo "  $name: $why$note"
  done
fi
if [ $setup_failures -gt 0 ]; then
  echo "set-up failure: $setup_failures tests were skipped that this machine should run" \
    "(scripts/setup-deps.sh installs what they need)"
  status=1
fi

passed=$((total - ${#failed[@]} - ${#skipped[@]}))
echo "tests: $passed passed, $((${#failed[@]} + setup_failures)) failed, $((${#skipped[@]} - setup_failures)) skipped"
exit $status

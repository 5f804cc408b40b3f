#!/usr/bin/env bash
# Prints the path of the llvm-symbolizer that the sanitizer pass of ./test.sh points the
# sanitizers at. Without one their reports have no function names, and the suppressions in
# scripts/lsan.supp, which name functions, cannot match.
#
# Looks beside the clang that builds the sanitizer pass (llvm-14 puts it in
# /usr/lib/llvm-14/bin), then in PATH. TESSARO_SYMBOLIZER names the one to use instead.
# When none can be run: one line on standard error that says what to install, exit status 1.
set -uo pipefail

runs() { [ -n "$1" ] && [ -f "$1" ] && [ -x "$1" ] && "$1" --version >/dev/null 2>&1; }

candidates=()
if [ -n "${TESSARO_SYMBOLIZER+set}" ]; then
  candidates=("$TESSARO_SYMBOLIZER")
else
  if command -v clang >/dev/null 2>&1; then
    candidates+=("$(clang -print-prog-name=llvm-symbolizer 2>/dev/null)")
  fi
  candidates+=("$(command -v llvm-symbolizer 2>/dev/null)")
fi

for candidate in "${candidates[@]}"; do
  # clang answers with the bare name when it has none beside it.
  case $candidate in /*) ;; *) continue ;; esac
  if runs "$candidate"; then
    echo "$candidate"
    exit 0
  fi
done

echo "no llvm-symbolizer for the sanitizer reports: install the Debian package llvm-14" \
  "(scripts/setup-deps.sh does)${TESSARO_SYMBOLIZER:+, or set TESSARO_SYMBOLIZER to one that runs (now: $TESSARO_SYMBOLIZER)}" >&2
exit 1

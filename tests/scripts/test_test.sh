#!/usr/bin/env bash
# scripts/test.sh runs the sanitizer build's test programs under a locale that writes a decimal
# comma, one this machine has generated: run under a locale the machine lacks, the programs would
# run in C and every test of another language would pass without checking anything.
# The scripts it calls and ctest are stand-ins; the one for test-whole.sh notes the locale it was
# given.
set -uo pipefail
real=$(realpath "$(dirname "$0")/../../scripts/test.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$real" "$work/tree/scripts/test.sh"
for s in setup.sh build.sh install-check.sh; do printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/$s"; done
printf '#!/bin/sh\necho "${LC_ALL-}" >"%s/locale"\nexit 0\n' "$work" >"$work/tree/scripts/test-whole.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/ctest"
chmod +x "$work/tree/scripts/"*.sh "$work/bin/ctest"

(unset LC_ALL; LANG=C PATH="$work/bin:$PATH" bash "$work/tree/scripts/test.sh") >"$work/out" 2>&1 || {
  echo "FAIL scripts/test.sh did not run through:"
  sed 's/^/  | /' "$work/out"
  exit 1
}
wanted=$(cat "$work/locale" 2>/dev/null)
if [ -z "$wanted" ]; then
  echo "FAIL the sanitizer pass ran without a locale of its own (LC_ALL): it runs in the caller's, here C"
  exit 1
fi
point=$(LC_ALL=$wanted locale -k decimal_point 2>&1)
if [ "$point" != 'decimal_point=","' ]; then
  echo "FAIL the sanitizer pass runs under $wanted, which writes no decimal comma here: $point"
  echo "  (scripts/setup.sh generates the locales the tests need)"
  exit 1
fi
echo "ok   the sanitizer pass runs under $wanted, with a decimal comma"

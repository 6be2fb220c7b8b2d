#!/usr/bin/env bash
# scripts/test-whole.sh ends its output with what failed: a failing program's own output is long
# (Qt's notes, every test of its shard), and where a log is shown cut, its end is what stays. The
# programs here are stand-ins: one passes, one fails a check amid a long output, one ends with no
# check's words (a crash); each failure must be told again after the last program's line.
set -uo pipefail
real=$(realpath "$(dirname "$0")/../../scripts/test-whole.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/tree/tests" "$work/build/tests"
cp "$real" "$work/tree/scripts/test-whole.sh"
# stand_in <name> <what it prints after its noise> <exit code>
stand_in() {
  cat >"$work/build/tests/$1" <<STAND
#!/usr/bin/env bash
if [ "\$1" = --gtest_list_tests ]; then printf 'Suite.\n  One\n'; exit 0; fi
for i in \$(seq 1 400); do echo "This plugin does not support raise()"; done
printf '%b\n' "$2"
for i in \$(seq 1 400); do echo "This plugin does not support propagateSizeHints()"; done
exit $3
STAND
  chmod +x "$work/build/tests/$1"
}
stand_in test_good '[  PASSED  ] 1 test.' 0
stand_in test_checks 'Its.cpp:12: Failure\nExpected equality of these values:\n  kept\n    Which is: 4\n[  FAILED  ] Suite.One (5 ms)' 1
stand_in test_crashes 'Its last words before the crash' 134

bash "$work/tree/scripts/test-whole.sh" "$work/build" 2 7 >"$work/out" 2>&1
rc=$?
failed=0
expect() {
  if grep -qF -- "$2" <<<"$1"; then echo "ok   $3"; else
    echo "FAIL $3: the output's end lacks \"$2\""
    failed=1
  fi
}
[ "$rc" -ne 0 ] && echo "ok   the pass fails" || { echo "FAIL the pass passed with two programs failing"; failed=1; }
# The end: after the last program's line of its own.
tail=$(sed -n '/^FAIL  test_\|^pass  test_/h; /^FAIL  test_\|^pass  test_/!H; ${x;p}' "$work/out")
expect "$tail" "What failed in test_checks.0:" "the failing check's program is named at the end"
expect "$tail" "Its.cpp:12: Failure" "the failing check's place is told at the end"
expect "$tail" "Which is: 4" "the failing check's values are told at the end"
expect "$tail" "What failed in test_crashes.0:" "the crashed program is named at the end"
expect "$tail" "Its last words before the crash" "a failure with no check's words is told by its output's end"
# Both stand-ins that fail, in each of their two shards; nothing runs that the plan does not hold.
expect "$(tail -n 1 "$work/out")" "Whole test programs: 2 of 6 processes passed" "the count closes the output"
if grep -q "What failed in test_good" "$work/out"; then echo "FAIL a passing program is told as failing"; failed=1; fi
[ "$failed" -eq 0 ] || { echo "The output:"; tail -n 80 "$work/out" | sed 's/^/  | /'; }
exit "$failed"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: built with AddressSanitizer and
# UndefinedBehaviorSanitizer, each test program whole in one process with its tests shuffled (a
# test that leans on another's leftovers fails there); then in the normal build through CTest, one
# test per process (a test that passes only after another fails there). The sanitizer pass runs
# beside the normal build and the CTest pass: its programs that talk to the simulator wait on it
# much of their time, and the other work fills those waits. Its output follows CTest's, and a line
# saying how each pass ended closes the output. The shuffle's seed is fixed so that a run can be
# repeated; TAV_TEST_SEED picks another.
# Each pass runs under a desktop whose numbers differ from the C locale's, so that a number or a time
# that follows the desktop's language where it must not (stored, compiled, sent to the device) fails
# whether it goes through Qt or the C library: the sanitizer pass under a Persian one (its own digits,
# and in Qt's formats the Arabic decimal sign), the CTest pass under a German one (a decimal comma in
# Qt's and the C library's, which Qt sets from the desktop, and the 24-hour clock) whose characters are
# handled as a Turkish desktop's (LC_CTYPE: "I" lowers to the dotless "ı" and "i" uppers to "İ" in
# the C library and in what runs on it, the shell's, Python's and libclang's case mappings among
# them), so that a name matched without regard to case the desktop's way fails there; nothing else
# of the caller's settings.
# Each phase's wall time closes the output (setup, each build, each pass), with the processor time
# its processes took (on a machine whose cores are all busy, the wall time of a phase that runs beside
# another follows both), so that a change that costs minutes shows in its own log.
set -euo pipefail
cd "$(dirname "$0")/.."
phases=()
# phase NAME SECONDS [PROCESSOR-SECONDS]: notes a phase's time for the closing lines.
phase() {
  local line
  line=$(printf '%-44s %3d min %02d s' "$1" $(($2 / 60)) $(($2 % 60)))
  [ -z "${3:-}" ] || line+=$(printf ', processor %3d min %02d s' $(($3 / 60)) $(($3 % 60)))
  phases+=("$line")
}
# processor: sets `used` to the processor seconds (user and system) of this shell's ended children,
# from the builtin `times` run in this shell itself (in a command substitution it would ask a
# subshell, whose children start at nothing).
times_out=$(mktemp)
processor() {
  local user system total=0 t m s
  times >"$times_out"
  { read -r _; read -r user system; } <"$times_out"
  for t in "$user" "$system"; do
    # "1m2.345s"; the decimal sign is the desktop's ("1m2,345s" on a German one).
    m=${t%%m*} s=${t#*m}
    s=${s%s}
    s=${s//[!0-9]/.}
    total=$((total + m * 60000 + 10#${s%.*} * 1000 + 10#${s#*.}))
  done
  used=$((total / 1000))
}
# begin, then ended NAME: a phase's wall and processor time.
begin() {
  at=$SECONDS
  processor
  cpu=$used
}
ended() {
  processor
  phase "$1" $((SECONDS - at)) $((used - cpu))
}
began=$SECONDS
begin
./scripts/setup.sh
ended "setup"
jobs=$(nproc)
begin
./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" -DTAV_SANITIZE=ON -DTAV_BUILD_BENCHMARKS=OFF
ended "sanitizer build"
whole_log=$(mktemp)
whole_time=$(mktemp)
whole_pid=
# A run that ends early (Ctrl-C, which a job in the background does not get) takes the sanitizer
# pass down with it: every process below it is ended, deepest first, and the pass reaped.
below() {
  local child
  for child in $(pgrep -P "$1"); do below "$child"; done
  echo "$1"
}
stop_whole() {
  [ -n "$whole_pid" ] || return 0
  kill -TERM $(below "$whole_pid") 2>/dev/null
  wait "$whole_pid" 2>/dev/null
}
trap 'stop_whole; rm -f "$whole_log" "$whole_time" "$times_out"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
(
  at=$SECONDS
  rc=0
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 LC_ALL=fa_IR.UTF-8 \
    ./scripts/test-whole.sh build-asan "$jobs" "${TAV_TEST_SEED:-4242}" >"$whole_log" 2>&1 || rc=$?
  # This subshell's children started at no processor time of their own: all it counts is the pass's.
  times_out=$whole_time.times
  processor
  rm -f "$times_out"
  echo "$((SECONDS - at)) $used" >"$whole_time"
  exit $rc
) &
whole_pid=$!
ctest=0
begin
if ./scripts/build.sh build; then
  ended "normal build (beside the sanitizer pass)"
  begin
  env -u LC_ALL -u LANGUAGE -u LC_NUMERIC -u LC_TIME -u LC_COLLATE -u LC_MONETARY -u LC_MESSAGES -u LC_PAPER \
    -u LC_NAME -u LC_ADDRESS -u LC_TELEPHONE -u LC_MEASUREMENT -u LC_IDENTIFICATION LANG=de_DE.UTF-8 LC_CTYPE=tr_TR.UTF-8 \
    ctest --test-dir build --output-on-failure -j "$jobs" || ctest=$?
  ended "CTest pass (beside the sanitizer pass)"
else
  ctest=$?
  echo "The normal build failed (see above): CTest did not run."
fi
whole=0
wait "$whole_pid" || whole=$?
whole_pid=
echo
echo "The sanitizer build's test programs, run whole:"
cat "$whole_log"
echo
[ -s "$whole_time" ] && phase "sanitizer pass" $(cat "$whole_time")
processor
phase "in all" $((SECONDS - began)) "$used"
echo "Phases, wall time on $jobs processors, and the processor time their processes took:"
printf '  %s\n' "${phases[@]}"
echo
[ "$whole" -eq 0 ] && echo "Sanitizer pass: passed." || echo "Sanitizer pass: FAILED (see its output above)."
[ "$ctest" -eq 0 ] && echo "CTest pass: passed." || echo "CTest pass: FAILED (see CTest's output above)."
[ "$whole" -eq 0 ] && [ "$ctest" -eq 0 ]

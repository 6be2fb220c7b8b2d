#!/usr/bin/env bash
# scripts/test.sh runs each pass under a desktop whose numbers differ from the C locale's, one this
# machine has generated: the sanitizer pass under one that writes other digits than 0 to 9, the CTest
# pass under one that writes a decimal comma, with characters handled as a Turkish desktop handles
# them (its "I" lowers to no "i"). Run under a locale the machine lacks, a pass would run in C and
# every test of another language would pass without checking anything; run in the caller's, it would
# check whatever the caller happened to have. (The C library's Persian writes a decimal point; Qt's
# writes the Arabic decimal sign, and the German pass holds the C library's comma.) And
# scripts/setup.sh generates it: on a fresh machine (CI's) a locale only this one happens to have
# would be missing. The scripts it calls and ctest are stand-ins that note the locale of each
# category they were given (as `locale` tells it); setup.sh is the real one, asked on a machine that
# has every package and no locale. The caller's own settings reach no pass.
set -uo pipefail
real=$(realpath "$(dirname "$0")/../../scripts/test.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$real" "$work/tree/scripts/test.sh"
for s in setup.sh install-check.sh; do printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/$s"; done
# The stand-ins end as the variables below say (the normal build's alone for FAIL_BUILD).
# Asked to (BURN), the normal build's and the sanitizer pass's stand-ins keep a processor busy for
# more than a second of its own time (a child of theirs does, however busy the machine), which their
# phases' lines must count.
burn='[ -z "$BURN" ] || sh -c "end=\$((\$(getconf CLK_TCK) * 6 / 5)); while :; do read -r _ _ _ _ _ _ _ _ _ _ _ _ _ u s _ </proc/\$\$/stat; [ \$((u + s)) -lt \$end ] || break; done"'
printf '#!/bin/sh\n[ "$1" = build ] && { %s; exit "${FAIL_BUILD:-0}"; }\nexit 0\n' "$burn" >"$work/tree/scripts/build.sh"
# With HANG_WHOLE, the sanitizer pass's stand-in notes its process and ends only when it is ended.
printf '#!/bin/sh\nlocale >"%s/whole"\n[ -n "$HANG_WHOLE" ] && echo $$ >"%s/whole.pid" && exec sleep 100000\n%s\nexit "${FAIL_WHOLE:-0}"\n' \
  "$work" "$work" "$burn" >"$work/tree/scripts/test-whole.sh"
printf '#!/bin/sh\nlocale >"%s/ctest"\nexit "${FAIL_CTEST:-0}"\n' "$work" >"$work/bin/ctest"
chmod +x "$work/tree/scripts/"*.sh "$work/bin/ctest"

# A caller whose own settings would pass for the wanted ones: English numbers and characters.
(unset LC_ALL; BURN=1 LANG=C LC_NUMERIC=en_US.UTF-8 LC_CTYPE=en_US.UTF-8 PATH="$work/bin:$PATH" bash "$work/tree/scripts/test.sh") \
  >"$work/out" 2>&1 || {
  echo "FAIL scripts/test.sh did not run through:"
  sed 's/^/  | /' "$work/out"
  exit 1
}
# And for a caller on a German desktop, whose shell writes the times it counts with a decimal comma.
(unset LC_ALL; BURN=1 LANG=de_DE.UTF-8 PATH="$work/bin:$PATH" bash "$work/tree/scripts/test.sh") >"$work/out.de" 2>&1 || {
  echo "FAIL scripts/test.sh did not run through for a caller on a German desktop:"
  sed 's/^/  | /' "$work/out.de"
  exit 1
}
failed=0
# Each phase's wall and processor time close the output, so that a change that costs minutes shows in
# its own log; a phase whose processes kept a processor busy for a second says so (the whole run too).
for out in out out.de; do
for name in "setup" "sanitizer build" "normal build" "CTest pass" "sanitizer pass" "in all"; do
  line=$(grep -E "^  $name( \(.*\))? +[0-9]+ min [0-9]{2} s, processor +[0-9]+ min [0-9]{2} s\$" "$work/$out")
  busy=$(sed -E 's/.*processor +([0-9]+) min ([0-9]+) s$/\1 * 60 + \2/' <<<"$line")
  if [ -z "$line" ]; then
    echo "FAIL scripts/test.sh ($out) does not tell the wall and processor time of its phase \"$name\":"
    sed 's/^/  | /' "$work/$out"
    failed=1
  elif [[ " normal build|sanitizer pass|in all " == *"$name"* ]] && [ $((busy)) -lt 1 ]; then
    echo "FAIL scripts/test.sh ($out) counts less than a second of processor time for \"$name\", which kept one busy longer: $line"
    failed=1
  else
    echo "ok   scripts/test.sh ($out) tells the wall and processor time of its phase \"$name\""
  fi
done
done
setup=$(realpath "$(dirname "$0")/../../scripts/setup.sh")
mkdir -p "$work/fresh"
printf '#!/bin/sh\nfor a; do case $a in -*) ;; *) echo "$a installed" ;; esac; done\n' >"$work/fresh/dpkg-query"
printf '#!/bin/sh\n[ "$1" = -a ] && exit 0\nexec /usr/bin/locale "$@"\n' >"$work/fresh/locale"
chmod +x "$work/fresh/"*
fresh=$(PATH="$work/fresh:$PATH" bash "$setup" --check 2>&1 | grep -m1 'locales not generated:')

# check <pass> <file its stand-in wrote> <its category> <what its locale must write> <locale -k's
#       category or keyword> <the line of it that tells> <a pattern that line must match>
check() {
  local pass=$1 noted=$2 category=$3 what=$4 query=$5 field=$6 pattern=$7 wanted value
  wanted=$(sed -n "s/^$category=\"\{0,1\}\([^\"]*\)\"\{0,1\}\$/\1/p" "$work/$noted" 2>/dev/null)
  if [ -z "$wanted" ] || [ "$wanted" = C ] || [ "$wanted" = POSIX ]; then
    echo "FAIL the $pass ran without a locale of its own for $category: it runs in the caller's, here ${wanted:-none}"
    failed=1
    return
  fi
  if ! [[ " ${fresh#*:} " == *" $wanted "* ]]; then
    echo "FAIL the $pass runs under $wanted, which scripts/setup.sh does not generate on a fresh machine (${fresh:-it names none})"
    failed=1
    return
  fi
  if ! locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | tr -d '-' |
    grep -qxF "$(tr '[:upper:]' '[:lower:]' <<<"$wanted" | tr -d '-')"; then
    echo "FAIL the $pass runs under $wanted, which this machine has not generated (scripts/setup.sh generates it)"
    failed=1
    return
  fi
  if [ "$query" = case ]; then
    # What the C library's case mapping makes of "I", as the shell lowers it.
    value="lowercase_I=$(LC_ALL=$wanted bash -c 'v=I; printf %s "${v,,}"' 2>/dev/null)"
  else
    value=$(LC_ALL=$wanted locale -k "$query" 2>/dev/null | grep -m1 "^$field=")
  fi
  if ! [[ $value =~ $pattern ]]; then
    echo "FAIL the $pass runs under $wanted for $category, which writes no $what here: ${value:-no $field}"
    failed=1
    return
  fi
  echo "ok   the $pass runs under $wanted for $category, with $what ($value)"
}
check "sanitizer pass" whole LC_CTYPE "digits of its own" LC_CTYPE ctype-outdigit1_mb '^ctype-outdigit1_mb="[^1"]+"$'
check "sanitizer pass" whole LC_NUMERIC "digits of its own" LC_CTYPE ctype-outdigit1_mb '^ctype-outdigit1_mb="[^1"]+"$'
check "CTest pass" ctest LC_NUMERIC "decimal comma" decimal_point decimal_point '^decimal_point=","$'
check "CTest pass" ctest LC_CTYPE "dotless i" case case '^lowercase_I=ı$'

# The sanitizer pass runs beside the normal build and CTest: whichever fails, and whatever ends
# last, the run fails and its closing lines say which.
# fails <variable> <a line the output must hold> <a file that must not be there afterwards, or ->
fails() {
  local variable=$1 line=$2 absent=$3 rc
  rm -f "$work/whole" "$work/ctest"
  (unset LC_ALL; env "$variable=3" PATH="$work/bin:$PATH" bash "$work/tree/scripts/test.sh") >"$work/out" 2>&1
  rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "FAIL with $variable, scripts/test.sh ended with success:"
    sed 's/^/  | /' "$work/out"
    failed=1
  elif ! grep -qxF "$line" "$work/out"; then
    echo "FAIL with $variable, scripts/test.sh failed without the line \"$line\":"
    sed 's/^/  | /' "$work/out"
    failed=1
  elif [ "$absent" != - ] && [ -e "$work/$absent" ]; then
    echo "FAIL with $variable, the $absent stand-in ran"
    failed=1
  else
    echo "ok   with $variable, scripts/test.sh fails ($rc) and says \"$line\""
  fi
}
fails FAIL_WHOLE "Sanitizer pass: FAILED (see its output above)." -
fails FAIL_CTEST "CTest pass: FAILED (see CTest's output above)." -
fails FAIL_BUILD "The normal build failed (see above): CTest did not run." ctest

# A run ended early (Ctrl-C, a CI job cancelled) leaves no sanitizer pass running behind it.
rm -f "$work/whole.pid"
env -u LC_ALL HANG_WHOLE=1 PATH="$work/bin:$PATH" bash "$work/tree/scripts/test.sh" >"$work/out" 2>&1 &
run=$!
until [ -s "$work/whole.pid" ] || ! kill -0 "$run" 2>/dev/null; do sleep 0.1; done
kill -TERM "$run" 2>/dev/null
wait "$run"
rc=$?
pass=$(cat "$work/whole.pid" 2>/dev/null)
if [ -z "$pass" ]; then
  echo "FAIL scripts/test.sh ended ($rc) before its sanitizer pass started:"
  sed 's/^/  | /' "$work/out"
  failed=1
elif kill -0 "$pass" 2>/dev/null && [[ $(ps -o stat= -p "$pass" 2>/dev/null) != Z* ]]; then
  # (A process ended whose parent ended with it waits as a zombie for init to reap it: ended.)
  echo "FAIL scripts/test.sh, ended early ($rc), left its sanitizer pass running"
  kill -TERM "$pass"
  failed=1
elif [ "$rc" -eq 0 ]; then
  echo "FAIL scripts/test.sh, ended early, ended with success"
  failed=1
else
  echo "ok   scripts/test.sh, ended early ($rc), ends its sanitizer pass with it"
fi
exit $failed

#!/usr/bin/env bash
# scripts/setup.sh as the README's commands run it: on a machine that has everything it installs
# and generates nothing (no apt-get, no sudo, so no network and no password), and a listed name that
# an install leaves uninstalled (a virtual package) is refused, since it would send every later run
# to apt-get. A locale the tests need is generated on every run that finds it missing, packages
# installed or not, and --check names it.
# apt-get, sudo, locale-gen and tee are stand-ins that note their call; dpkg-query and locale are
# the machine's own unless a case names a package reported not installed or a locale not listed.
set -uo pipefail
setup=$(realpath "$(dirname "$0")/../../scripts/setup.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# stand-ins <dir> <package dpkg-query reports not installed, or "" (NAME:unknown: dpkg-query lists
# no line for it, as for a virtual name)> <locale `locale -a` lacks until locale-gen runs, or "">
stand_ins() {
  local bin=$1 absent=$2 ungenerated=$3
  mkdir -p "$bin"
  printf '#!/bin/sh\necho "apt-get $*" >>"%s/calls"\nexit 0\n' "$bin" >"$bin/apt-get"
  printf '#!/bin/sh\necho "sudo $*" >>"%s/calls"\nexec "$@"\n' "$bin" >"$bin/sudo"
  printf '#!/bin/sh\necho "locale-gen $*" >>"%s/generated"\nexit 0\n' "$bin" >"$bin/locale-gen"
  printf '#!/bin/sh\ncat >/dev/null\nexit 0\n' >"$bin/tee"
  if [ -n "$absent" ]; then
    # The machine's answer, with the package's state in it said otherwise, or its line left out.
    local edit="s/^$absent installed\$/$absent not-installed/"
    [ "${absent%:unknown}" = "$absent" ] || edit="/^${absent%:unknown} /d"
    printf '#!/bin/sh\n/usr/bin/dpkg-query "$@" | sed "%s"\n' "$edit" >"$bin/dpkg-query"
  fi
  if [ -n "$ungenerated" ]; then
    # Lists the machine's locales, without the one named until locale-gen has run.
    printf '#!/bin/sh\nif [ -s "%s/generated" ]; then exec /usr/bin/locale "$@"; fi\n/usr/bin/locale "$@" | grep -vix "%s"\n' \
      "$bin" "$(sed 's/UTF-8/utf8/' <<<"$ungenerated")" >"$bin/locale"
  fi
  chmod +x "$bin"/*
}

# case <name> <package reported absent or ""> <locale reported missing or ""> <argument or "">
#      <exit code> <apt-get called: yes/no> <locale-gen called: yes/no> <text in the output or "">
check() {
  local name=$1 absent=$2 ungenerated=$3 arg=$4 code=$5 called=$6 generates=$7 text=$8
  local bin=$work/$name
  stand_ins "$bin" "$absent" "$ungenerated"
  local out rc
  out=$(PATH="$bin:$PATH" bash "$setup" $arg 2>&1)
  rc=$?
  local calls=no gens=no
  [ -s "$bin/calls" ] && calls=yes
  [ -s "$bin/generated" ] && gens=yes
  if [ "$rc" != "$code" ] || [ "$calls" != "$called" ] || [ "$gens" != "$generates" ] ||
     { [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; } || { [ -z "$text" ] && [ -n "$out" ]; }; then
    echo "FAIL $name: exit $rc (want $code), apt-get called: $calls (want $called), locale-gen called: $gens (want $generates)"
    echo "$out" | sed 's/^/  | /'
    [ -s "$bin/calls" ] && sed 's/^/  call: /' "$bin/calls"
    failed=1
  else
    echo "ok   $name"
  fi
}

check everything-there "" "" "" 0 no no ""
check check-lists-what-is-missing lintian "" --check 1 no no "not installed: lintian"
check a-name-install-cannot-install lintian "" "" 1 yes no "still not installed after apt-get install: lintian"
check a-virtual-name-is-not-installed lintian:unknown "" --check 1 no no "not installed: lintian"
check a-virtual-name-install-cannot-install lintian:unknown "" "" 1 yes no "still not installed after apt-get install: lintian"
check a-missing-locale-is-generated "" de_DE.UTF-8 "" 0 no yes "Generating the locales: de_DE.UTF-8"
check check-lists-a-missing-locale "" de_DE.UTF-8 --check 1 no no "locales not generated: de_DE.UTF-8"
check a-missing-swiss-locale-is-generated "" de_CH.UTF-8 "" 0 no yes "Generating the locales: de_CH.UTF-8"
check check-lists-a-missing-hindi-locale "" hi_IN.UTF-8 --check 1 no no "locales not generated: hi_IN.UTF-8"
exit $failed

#!/usr/bin/env bash
# scripts/setup.sh as the README's commands run it: on a machine that has everything it installs
# nothing (no apt-get, no sudo, so no network and no password), and a listed name that an install
# leaves uninstalled (a virtual package) is refused, since it would send every later run to apt-get.
# apt-get and sudo are stand-ins that note their call; dpkg-query is the machine's own unless a case
# names a package it reports as not installed.
set -uo pipefail
setup=$(realpath "$(dirname "$0")/../../scripts/setup.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# stand-ins <dir> <package dpkg-query reports not installed, or "">
stand_ins() {
  local bin=$1 absent=$2
  mkdir -p "$bin"
  printf '#!/bin/sh\necho "apt-get $*" >>"%s/calls"\nexit 0\n' "$bin" >"$bin/apt-get"
  printf '#!/bin/sh\necho "sudo $*" >>"%s/calls"\nexec "$@"\n' "$bin" >"$bin/sudo"
  if [ -n "$absent" ]; then
    printf '#!/bin/sh\nfor a; do last=$a; done\n[ "$last" = "%s" ] && { echo not-installed; exit 0; }\nexec /usr/bin/dpkg-query "$@"\n' \
      "$absent" >"$bin/dpkg-query"
  fi
  chmod +x "$bin"/*
}

# case <name> <package reported absent or ""> <argument or ""> <exit code> <apt-get called: yes/no> <text in the output or "">
check() {
  local name=$1 absent=$2 arg=$3 code=$4 called=$5 text=$6
  local bin=$work/$name
  stand_ins "$bin" "$absent"
  local out rc
  out=$(PATH="$bin:$PATH" bash "$setup" $arg 2>&1)
  rc=$?
  local calls=no
  [ -s "$bin/calls" ] && calls=yes
  if [ "$rc" != "$code" ] || [ "$calls" != "$called" ] || { [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; } ||
     { [ -z "$text" ] && [ -n "$out" ]; }; then
    echo "FAIL $name: exit $rc (want $code), apt-get called: $calls (want $called)"
    echo "$out" | sed 's/^/  | /'
    [ -s "$bin/calls" ] && sed 's/^/  call: /' "$bin/calls"
    failed=1
  else
    echo "ok   $name"
  fi
}

check everything-there "" "" 0 no ""
check check-lists-what-is-missing lintian --check 1 no "not installed: lintian"
check a-name-install-cannot-install lintian "" 1 yes "still not installed after apt-get install: lintian"
exit $failed

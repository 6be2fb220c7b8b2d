#!/usr/bin/env bash
# Installs whatever the build and the tests need that is missing (Debian 12), and generates the
# locales the tests run under. Idempotent: when everything is there it installs and generates
# nothing, needs no network and asks for no root.
# Usage: setup.sh [--check]   (--check changes nothing: it lists what is missing and fails if any)
set -euo pipefail
# Real package names only: a virtual name (one that other packages merely provide) is never
# reported installed, so it would send every run to apt-get again.
pkgs=(build-essential cmake ninja-build pkg-config ccache lld
      qt6-base-dev qt6-serialport-dev libgl-dev
      libsqlite3-dev sqlite3 googletest libgtest-dev libbenchmark-dev
      srecord poppler-utils xvfb xauth tzdata fonts-dejavu-core fonts-liberation2
      dpkg-dev desktop-file-utils appstream shared-mime-info groff-base lintian
      locales python3 python3-clang-14)
# The locales the tests set (scripts/test.sh runs its sanitizer pass under the Persian one and its
# CTest pass under the German one, with the Turkish one's character handling): a test that needs
# one fails where it is missing, so each is generated here. The number boxes are typed into as
# desktops set to each of them type, Persian digits included, and as a Swiss German desktop (a point
# between the digits and the tenths, an apostrophe between the thousands) and a Hindi one (a point,
# and a comma between the thousands) type them.
locales=(de_DE.UTF-8 tr_TR.UTF-8 fr_FR.UTF-8 en_US.UTF-8 fa_IR.UTF-8 de_CH.UTF-8 hi_IN.UTF-8)

# not_installed NAME...: the names of those not installed, whatever their selection (a package on
# hold is installed as well), asked of dpkg once for them all (once a name, the asking took most of a
# run that finds everything there). A name dpkg knows nothing of, a virtual one among them, is not
# installed: dpkg-query lists no line for it.
not_installed() {
  local have p
  have=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' -- "$@" 2>/dev/null | awk '$2 == "installed" { print $1 }' || true)
  for p; do
    grep -qxF -- "$p" <<<"$have" || echo "$p"
  done
}
# not_generated NAME...: the locales among them that `locale -a` does not list, spelt its own way
# ("de_DE.utf8"), asked once for them all.
not_generated() {
  local listed l
  listed=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | tr -d '-')
  for l; do
    grep -qxF -- "$(tr '[:upper:]' '[:lower:]' <<<"${l//-/}")" <<<"$listed" || echo "$l"
  done
}
mapfile -t missing < <(not_installed "${pkgs[@]}")
mapfile -t ungenerated < <(not_generated "${locales[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#ungenerated[@]} -eq 0 ] && exit 0
if [ "${1:-}" = --check ]; then
  [ ${#missing[@]} -eq 0 ] || echo "setup: not installed: ${missing[*]}" >&2
  [ ${#ungenerated[@]} -eq 0 ] || echo "setup: locales not generated: ${ungenerated[*]}" >&2
  exit 1
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # What was asked for must now be installed, or the next run would ask again.
  mapfile -t still < <(not_installed "${missing[@]}")
  if [ ${#still[@]} -gt 0 ]; then
    echo "setup: still not installed after apt-get install: ${still[*]} (not a real package? list the one that provides it)" >&2
    exit 1
  fi
fi
if [ ${#ungenerated[@]} -gt 0 ]; then
  echo "Generating the locales: ${ungenerated[*]}"
  for l in "${ungenerated[@]}"; do
    line="$l ${l#*.}"  # "de_DE.UTF-8 UTF-8", as /etc/locale.gen names it
    grep -qxF "$line" /etc/locale.gen 2>/dev/null || echo "$line" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  $SUDO locale-gen
  mapfile -t still < <(not_generated "${ungenerated[@]}")
  if [ ${#still[@]} -gt 0 ]; then
    echo "setup: still not generated after locale-gen: ${still[*]}" >&2
    exit 1
  fi
fi

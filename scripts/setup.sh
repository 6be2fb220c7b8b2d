#!/usr/bin/env bash
# Installs whatever the build and the tests need that is missing (Debian 12). Idempotent: when
# everything is there it installs nothing, needs no network and asks for no root.
# Usage: setup.sh [--check]   (--check installs nothing: it lists what is missing and fails if any)
set -euo pipefail
# Real package names only: a virtual name (one that other packages merely provide) is never
# reported installed, so it would send every run to apt-get again.
pkgs=(build-essential cmake ninja-build pkg-config ccache
      qt6-base-dev qt6-serialport-dev libgl-dev
      libsqlite3-dev sqlite3 googletest libgtest-dev libbenchmark-dev
      srecord poppler-utils xvfb xauth tzdata fonts-dejavu-core fonts-liberation2
      dpkg-dev desktop-file-utils appstream shared-mime-info groff-base lintian
      python3 python3-clang-14)
# Installed whatever its selection (a package on hold is installed as well).
installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]; }
missing=()
for p in "${pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "${1:-}" = --check ]; then
  echo "setup: not installed: ${missing[*]}" >&2
  exit 1
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
# What was asked for must now be installed, or the next run would ask again.
still=()
for p in "${missing[@]}"; do
  installed "$p" || still+=("$p")
done
if [ ${#still[@]} -gt 0 ]; then
  echo "setup: still not installed after apt-get install: ${still[*]} (not a real package? list the one that provides it)" >&2
  exit 1
fi
# The sanitizer pass of scripts/test.sh runs under a German locale: generate it when it is missing.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if [ ! -f /etc/locale.gen ]; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends locales
  fi
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi

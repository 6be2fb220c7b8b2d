#!/usr/bin/env bash
# Checks the program installed as a user gets it, from a build folder already built (it builds
# nothing): installs it with `cmake --install` into a DESTDIR under /usr and checks its desktop
# files; runs the installed program with no variable pointing at its files (--version without a
# display, then on a project named on its command line, made from the installed template, which it
# saves before it ends), first from a prefix it could write, whose every entry must stay as it
# was, then from one it cannot write; finally builds the Debian package and checks what it holds
# and that it keeps Debian's policy (lintian).
# Usage: install-check.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh  # the validators and packaging tools (nothing when they are there)
build=$(realpath "${1:-build}")
app_id=com.korvan.Tavinor
work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "install-check: $*" >&2; exit 1; }

echo "== Installing into a DESTDIR"
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
prefix=$stage/usr
program=$prefix/bin/tavinor
[ -x "$program" ] || fail "no program in bin/"
# The installed program's run is ended by the build's watchdog only once it makes no progress over
# many looks of its own time (a busy machine makes it slow, never failed); a copy where every user
# reaches it.
cp "$build/bin/watchdog" "$work/watchdog"
data=$prefix/share/tavinor
for f in mt_kpx.mdb korvns.mdb CITIES.MDB strings.txt TAVINOR.HLP models.png; do
  [ -f "$data/$f" ] || fail "$f is not in share/tavinor"
done
[ "$(find "$prefix/lib" -path '*/tavinor/libhorarium.so' | wc -l)" = 1 ] || fail "libhorarium.so is not in lib/<architecture>/tavinor"

echo "== Desktop files"
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
grep -qx 'Exec=tavinor %f' "$prefix/share/applications/$app_id.desktop" || fail "the entry's Exec opens no file"
grep -qx 'MimeType=application/x-tavinor-project;' "$prefix/share/applications/$app_id.desktop" \
  || fail "the entry names no project file type"
# The AppStream data with the entry and the icons it names, as a software centre reads them.
appstreamcli validate-tree --no-net "$stage"
cp -r "$prefix/share/mime" "$work/mime"
update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log" >&2; fail "update-mime-database failed"; }
! grep -qi 'error\|warn' "$work/mime.log" || { cat "$work/mime.log" >&2; fail "the file type's description has faults"; }
grep -q ':application/x-tavinor-project:\*\.tav$' "$work/mime/globs2" || fail "*.tav is not the project file type"
grep -q '^application/x-tavinor-project application/vnd.sqlite3$' "$work/mime/subclasses" \
  || fail "the project file type is no SQLite database"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"
for n in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${n}x${n}/apps/$app_id.png
  [ -f "$png" ] || fail "no ${n}x${n} icon"
  # The PNG header's width and height (big-endian, from byte 16).
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
  [ "$size" = "${n}x${n}" ] || fail "the ${n}x${n} icon is $size"
done
zcat "$prefix/share/man/man1/tavinor.1.gz" | groff -man -Tutf8 -ww -z 2>"$work/man.err"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the manual page has faults"; }

# A user's session: a home folder of its own, nothing of the program's in the environment.
as_user() {  # as_user <user or ""> <command...>
  local user=$1; shift
  local env=(env -i "HOME=$work/home" "PATH=/usr/bin:/bin" "LANG=C.UTF-8")
  if [ -n "$user" ]; then setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups "${env[@]}" "$@"
  else "${env[@]}" "$@"; fi
}
manifest() { find "$prefix" -printf '%p %s %T@ %m\n' | sort; }

run_journey() {  # run_journey <user or ""> <label>
  local user=$1 label=$2
  echo "== Running the installed program ($label)"
  local out
  out=$(as_user "$user" "$program" --version) || fail "--version failed"
  [[ $out == "Tavinor "* ]] || fail "--version said: $out"
  out=$(as_user "$user" "$program" --help) || fail "--help failed"
  grep -q '^Usage: tavinor \[options\] \[project\]' <<<"$out" || fail "--help gave no usage"
  local docs=$work/docs-$label
  mkdir -p "$docs"
  cp "$data/mt_kpx.mdb" "$docs/House.tav"
  chmod 644 "$docs/House.tav"
  [ -z "$user" ] || chown -R "$user" "$docs" "$work/home"
  local before; before=$(manifest)
  as_user "$user" QT_QPA_PLATFORM=offscreen TAVINOR_AUTOEXIT=save "$work/watchdog" --looks 120 -- "$program" "$docs/House.tav" \
    >"$work/run.log" 2>&1 || { cat "$work/run.log" >&2; fail "the program did not end well ($label)"; }
  [ -f "$docs/House.BAK" ] || { cat "$work/run.log" >&2; fail "the project was not saved ($label)"; }
  [ -f "$work/home/.config/tavinor.ini" ] || fail "no settings in ~/.config ($label)"
  [ -f "$work/home/.local/state/tavinor/online.mdb" ] || fail "no working folder in ~/.local/state ($label)"
  ! grep -q "not readable" "$work/run.log" || { cat "$work/run.log" >&2; fail "a program file was missed ($label)"; }
  [ "$(manifest)" = "$before" ] || { diff <(echo "$before") <(manifest) >&2 || true; fail "the program wrote into its prefix ($label)"; }
}

mkdir -p "$work/home"
run_journey "" writable
# The prefix as a system install leaves it: another user's, or no one's to write.
if [ "$(id -u)" = 0 ]; then
  chmod -R go-w "$stage"
  run_journey nobody read-only
else
  chmod -R a-w "$stage"
  run_journey "" read-only
  chmod -R u+w "$stage"
fi

echo "== The Debian package"
rm -f "$build"/tavinor_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$build"/tavinor_*.deb)
dpkg-deb -f "$deb" Package Version Architecture Installed-Size Depends Recommends
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 libqt6serialport6 libqt6printsupport6 libsqlite3-0; do
  grep -q "\b$lib\b" <<<"$depends" || fail "the package does not depend on $lib"
done
# It holds what the install holds, nothing more or less.
diff <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort) \
     <(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | sort) \
  || fail "the package does not hold what cmake --install puts in place"
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | grep -v '^d' | sed 's|\./|/|'
# Debian's policy as lintian reads it: no error and no warning (informational notes are shown).
lintian --info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lintian_failed=1
grep -v 'running with root privileges' "$work/lintian.log" || true
[ -z "${lintian_failed:-}" ] || fail "lintian found faults in the package"
# The changelog's latest entry is the package's version.
changelog_version=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tavinor/changelog.gz | gzip -dc |
  dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$(dpkg-deb -f "$deb" Version)" ] \
  || fail "the changelog's latest entry is $changelog_version, the package is $(dpkg-deb -f "$deb" Version)"
echo "install-check: passed ($(basename "$deb"))"

#!/usr/bin/env bash
# The menu entries and file kinds of the windowed programs installed into a scratch prefix,
# asked as a desktop asks with xdg-mime: which program a double-click on each of the suite's
# files starts, and that each program's entry opens the kinds its documentation page names.
# Usage: desktop_test.sh CMAKE BUILD-DIR SOURCE-DIR
set -uo pipefail
cmake=$1 build=$2 source=$3

for tool in xdg-mime update-mime-database update-desktop-database; do
  if ! command -v "$tool" >/dev/null; then
    echo "[  SKIPPED ] $tool is missing (scripts/test installs xdg-utils, shared-mime-info and desktop-file-utils)"
    exit 0
  fi
done

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

top=$(mktemp -d "${TMPDIR:-/tmp}/latkern-desktop-XXXXXX") || exit 1
trap 'rm -rf "$top"' EXIT
prefix=$top/prefix
apps=$prefix/share/applications
install_entries() {
  "$cmake" -DCMAKE_INSTALL_PREFIX="$prefix" -P "$build/desktop/cmake_install.cmake" \
    >"$top/install.log" 2>&1 || { cat "$top/install.log"; echo "FAILED: installing"; exit 1; }
}

# A defaults file the prefix had before: its other lines stay, the suite's line replaces the
# one for its own kind, and a second install changes nothing.
mkdir -p "$apps"
printf '[Default Applications]\ntext/plain=editor.desktop;\napplication/x-latkern-control-file=latkern-tks.desktop;\n' \
  >"$apps/mimeapps.list"
install_entries
cp "$apps/mimeapps.list" "$top/first.list"
install_entries
cmp -s "$apps/mimeapps.list" "$top/first.list" || fail "a second install changed mimeapps.list"
grep -qx 'text/plain=editor.desktop;' "$apps/mimeapps.list" ||
  fail "the install dropped a line of the prefix's mimeapps.list"
[ "$(grep -c '^application/x-latkern-control-file=' "$apps/mimeapps.list")" -eq 1 ] ||
  fail "mimeapps.list: $(grep '^application/x-latkern-control-file=' "$apps/mimeapps.list")"

# The programs, as stand-ins on the PATH: a desktop passes over an entry whose program is
# missing.
mkdir -p "$prefix/bin" "$top/home" "$top/config" "$top/config-dirs"
for entry in "$apps"/latkern-*.desktop; do
  p=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  printf '#!/bin/sh\nexit 0\n' >"$prefix/bin/$p"
  chmod +x "$prefix/bin/$p"
done
# The install refreshed the prefix's MIME database itself: a desktop knows the kinds at once.
[ -s "$prefix/share/mime/globs2" ] || fail "the install left the prefix's MIME database unbuilt"
# Only the scratch prefix, and no desktop of the machine's.
desk() {
  env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$top/home" XDG_DATA_HOME="$top/home/data" \
    XDG_DATA_DIRS="$prefix/share" XDG_CONFIG_HOME="$top/config" \
    XDG_CONFIG_DIRS="$top/config-dirs" "$@"
}
kind_of() { sed -n "s/^[0-9]*:\([^:]*\):\*\.$1\$/\1/p" "$prefix/share/mime/globs2" | head -n 1; }

# Each program's entry and the extensions of the suite's kinds that its page names.
opens=(
  "vosil pcr" "wkstr pcr" "tks pcr"
  "curvista-2006 prf zlt buf" "curvista prf buf cgf"
  "ks_studio kst lkf" "gquevalt lkf" "absensor lkf"
  "gorbisect smb" "gsiftora red" "supercell sat"
)
for row in "${opens[@]}"; do
  read -r p exts <<<"$row"
  entry=$apps/latkern-$p.desktop
  page=$source/docs/programs/$p.md
  grep -Eq '^Exec=[^ ]+ %[fF]$' "$entry" || fail "$entry takes no file: $(grep '^Exec=' "$entry")"
  for ext in $exts; do
    grep -q "\.$ext\b" "$page" || fail "$page names no .$ext file"
    kind=$(kind_of "$ext")
    [ -n "$kind" ] || { fail "no file kind for *.$ext"; continue; }
    grep -q "^MimeType=.*$kind;" "$entry" || fail "$entry does not open .$ext files ($kind)"
  done
done
# The programs that open no file named on their command line claim none (Kalvue takes only
# the folder of one).
for p in Powdraw Symcalix Kalvue; do
  grep -q '^MimeType=' "$apps/latkern-$p.desktop" && fail "latkern-$p.desktop claims files"
  grep -q '%[fFuU]' "$apps/latkern-$p.desktop" && fail "latkern-$p.desktop takes a file"
done

# The program a double-click starts, for each extension: with the prefix's defaults file,
# after the entries' cache is made as scripts/install makes it, and on the entries' own order
# of preference alone.
starts=(
  "pcr vosil" "prf curvista-2006" "zlt curvista-2006" "buf curvista-2006" "cgf curvista"
  "kst ks_studio" "lkf ks_studio" "smb gorbisect" "red gsiftora" "sat supercell"
)
check_defaults() {
  for row in "${starts[@]}"; do
    read -r ext p <<<"$row"
    got=$(desk xdg-mime query default "$(kind_of "$ext")")
    [ "$got" = "latkern-$p.desktop" ] || fail "$1: a .$ext file opens '$got', not latkern-$p.desktop"
  done
}
check_defaults "installed"
update-desktop-database "$apps" >/dev/null 2>&1 || fail "update-desktop-database failed"
check_defaults "with the entries' cache"
rm "$apps/mimeapps.list" "$apps/mimeinfo.cache"
check_defaults "without the defaults file"

# A user's own choice comes first.
printf '[Default Applications]\napplication/x-latkern-control-file=latkern-tks.desktop;\n' \
  >"$top/config/mimeapps.list"
got=$(desk xdg-mime query default application/x-latkern-control-file)
[ "$got" = latkern-tks.desktop ] || fail "the user's choice of tks gave '$got'"

if [ $failures -ne 0 ]; then
  echo "desktop_test: $failures failures"
  exit 1
fi
echo "desktop_test: ${#opens[@]} entries open their pages' file kinds; ${#starts[@]} kinds open their program"

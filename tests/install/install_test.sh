#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what a user gets there.
# Usage: install_test.sh CMAKE BUILD-DIR SOURCE-DIR CONFIGURED-PREFIX GUI(ON|OFF)
set -uo pipefail
cmake=$1 build=$2 source=$3 configured=$4 gui=$5

console=(kstr CORPEX fourier orbisect PAIRON Phasmoro Quellmark quevalt siftora Tabulon Tervolin
  trinac06 vexpro)
windowed=(curvista-2006 curvista wkstr tks vosil gquevalt gorbisect gsiftora supercell Symcalix
  denscope Kalvue Powdraw absensor ks_studio)
programs=("${console[@]}")
[ "$gui" = ON ] && programs+=("${windowed[@]}")

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

top=$(mktemp -d "${TMPDIR:-/tmp}/latkern-install-XXXXXX") || exit 1
trap 'rm -rf "$top"' EXIT
prefix=$top/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$top/install.log" 2>&1; then
  cat "$top/install.log"
  echo "FAILED: cmake --install"
  exit 1
fi

# The programs under their own names, and nothing else (the picture makers stay behind).
for p in "${programs[@]}"; do
  [ -x "$prefix/bin/$p" ] || fail "no program bin/$p"
done
expected=$(printf '%s\n' "${programs[@]}" | sort)
installed=$(ls "$prefix/bin" | sort)
[ "$installed" = "$expected" ] || fail "bin holds other programs:" \
  "$(comm -13 <(echo "$expected") <(echo "$installed") | tr '\n' ' ')"

# The data files, whole.
share=$prefix/share/latkern
cmp -s "$share/magnetic_data.txt" "$source/tools/tervolin/data/magnetic_data.txt" ||
  fail "share/latkern/magnetic_data.txt is not the shipped database"
cmp -s "$share/magnetic_data.NOTICE" "$source/tools/tervolin/data/NOTICE" ||
  fail "share/latkern/magnetic_data.NOTICE is not the database's notice"

# A menu entry for each windowed program, starting the installed program, with the suite's
# icon and only file kinds the suite defines.
if [ "$gui" = ON ]; then
  apps=$prefix/share/applications
  mime=$prefix/share/mime/packages/latkern.xml
  [ -f "$prefix/share/icons/hicolor/scalable/apps/latkern.svg" ] || fail "no icon latkern.svg"
  [ -f "$mime" ] || fail "no share/mime/packages/latkern.xml"
  for p in "${windowed[@]}"; do
    entry=$apps/latkern-$p.desktop
    if [ ! -f "$entry" ]; then
      fail "no menu entry for $p"
      continue
    fi
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ "${exec_line%% *}" = "$p" ] || fail "$entry starts '$exec_line'"
    grep -qx 'Icon=latkern' "$entry" || fail "$entry has not the suite's icon"
    for t in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
      grep -q "<mime-type type=\"$t\">" "$mime" || fail "$entry names $t, which no file kind defines"
    done
    if command -v desktop-file-validate >/dev/null; then
      out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "$entry: $out"
    fi
  done
  # The entries and the defaults file that says which of them opens each kind.
  # (and the entries' cache, where the desktop's tools are installed)
  cache=0
  command -v update-desktop-database >/dev/null && cache=1
  [ "$(ls "$apps" | wc -l)" -eq $((${#windowed[@]} + 1 + cache)) ] || fail "share/applications: $(ls "$apps")"
  if command -v update-mime-database >/dev/null; then
    grep -q '^application/x-latkern-control-file:\*\.pcr$' "$prefix/share/mime/globs" ||
      fail "cmake --install left a control file without its kind (the prefix's MIME database)"
  fi
  [ -f "$apps/mimeapps.list" ] || fail "no share/applications/mimeapps.list"
  if command -v update-mime-database >/dev/null; then
    cp -r "$prefix/share/mime" "$top/mime"
    # It reads every kind defined; one it cannot read is missing from its globs.
    update-mime-database "$top/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
    grep -q '^application/x-latkern-control-file:\*\.pcr$' "$top/mime/globs" ||
      fail "the control files' kind is not known by its extension"
  fi
fi

# Tervolin from the prefix with an empty suite folder: the prefix's database answers a group
# query; without it, the prefix's share folder is among the places named.
mkdir -p "$top/suite" "$top/home" "$top/work"
tervolin() {
  (cd "$top/work" && printf '1\n5\n62.448\n\n\n0\n' |
    env KESTRAND="$top/suite" HOME="$top/home" "$prefix/bin/Tervolin" 2>&1)
}
out=$(tervolin)
status=$?
[ $status -eq 0 ] || fail "Tervolin ended with status $status"
grep -q "Magnetic Group Symbols: BNS:62.448 Pn'ma'" <<<"$out" ||
  fail "Tervolin did not answer the query for 62.448: $(tail -n 5 <<<"$out")"
if [ ! -e "$configured/share/latkern/magnetic_data.txt" ]; then
  rm "$share/magnetic_data.txt"
  out=$(tervolin)
  grep -q "looked for as: $top/suite/Docs/magnetic_data.txt, $share/magnetic_data.txt" <<<"$out" ||
    fail "Tervolin without its database: $(grep -m1 'looked for' <<<"$out")"
fi

if [ $failures -ne 0 ]; then
  echo "install_test: $failures failures"
  exit 1
fi
echo "install_test: ${#programs[@]} programs, the data files and the menu entries installed"

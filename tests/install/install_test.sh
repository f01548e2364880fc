#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and runs the installed programs
# from there, as a user whose install folder is read-only: Kavrin finds its
# engine library through its run path, its piece sets and help under
# share/kavrin, keeps its settings in $XDG_CONFIG_HOME/kavrin and reads them
# back at the next start.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
kavrin_pid=
cleanup() {
  [ -n "$kavrin_pid" ] && kill -9 "$kavrin_pid" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; fail "install"; }
prefix=$root/usr

# 1. The files, the library under its SONAME and the run path of the programs.
for file in bin/kavrin bin/quillon-uci lib/libquillon.so.0 share/kavrin/Staunton64.pcs share/kavrin/kavrin.html \
  share/kavrin/kavrin-suite.txt share/applications/org.kavrin.Kavrin.desktop \
  share/metainfo/org.kavrin.Kavrin.metainfo.xml share/icons/hicolor/scalable/apps/kavrin.svg \
  share/man/man6/kavrin.6.gz share/man/man6/quillon-uci.6.gz; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/kavrin.png
  file -b "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "icon $icon: $(file -b "$icon")"
done
readelf -d "$prefix/lib/libquillon.so.0" | grep -q 'Library soname: \[libquillon.so.0\]' || fail "SONAME"
for program in kavrin quillon-uci; do
  readelf -d "$prefix/bin/$program" | grep -q 'Library runpath: \[\$ORIGIN/../lib\]' || fail "$program run path"
done
[ ! -e "$prefix/lib/libquillon.so" ] || fail "the development link is installed"
for manual in kavrin quillon-uci; do
  zcat "$prefix/share/man/man6/$manual.6.gz" | grep -q "^\.TH $(echo "$manual" | tr a-z A-Z | sed 's/-/\\\\-/') 6 " ||
    fail "manual page $manual"
  warnings=$(zcat "$prefix/share/man/man6/$manual.6.gz" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "manual page $manual: $warnings"
done

# 2. The installed files cannot be written any more, not even by their owner.
chmod -R a-w "$root"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_DIRS=$work/no-data QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME LD_LIBRARY_PATH
mkdir -p "$HOME"

# The engine, found through the run path alone.
printf 'uci\nisready\nquit\n' | "$prefix/bin/quillon-uci" >"$work/uci.log" 2>&1 || fail "quillon-uci: $(cat "$work/uci.log")"
grep -q '^uciok$' "$work/uci.log" && grep -q '^readyok$' "$work/uci.log" || fail "quillon-uci: $(cat "$work/uci.log")"

# Starts the installed kavrin, waits until it has looked for its help, then
# asks it to end as a desktop session does; it closes its window and saves.
run_kavrin() {
  local log=$1
  shift
  QT_LOGGING_RULES="kavrin.paths.debug=true" "$prefix/bin/kavrin" "$@" >"$log" 2>&1 &
  kavrin_pid=$!
  # Bounds of a minute that only matter when the program never gets there.
  for _ in $(seq 600); do
    grep -q '"kavrin.html"' "$log" && break
    kill -0 "$kavrin_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$kavrin_pid" 2>/dev/null || true
  for _ in $(seq 600); do
    kill -0 "$kavrin_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$kavrin_pid" 2>/dev/null; then
    cat "$log"
    fail "kavrin did not end after SIGTERM"
  fi
  local status=0
  wait "$kavrin_pid" || status=$?
  kavrin_pid=
  [ "$status" -eq 0 ] || { cat "$log"; fail "kavrin ended with $status"; }
}

# 3. First start: no settings yet; the help is the installed one; closing
# writes the settings under the XDG folder, not beside the program.
config=$XDG_CONFIG_HOME/kavrin/kavrin.cfg
run_kavrin "$work/first.log"
grep -qF "\"kavrin.html\" found: \"$prefix/share/kavrin/kavrin.html\"" "$work/first.log" ||
  { cat "$work/first.log"; fail "the installed help was not found"; }
grep -qF "settings: \"$config\"" "$work/first.log" || { cat "$work/first.log"; fail "settings path"; }
[ "$(stat -c %s "$config" 2>/dev/null)" = 364 ] || fail "no 364-byte settings file at $config"
[ ! -e "$prefix/bin/kavrin.cfg" ] || fail "settings were written beside the program"

# 4. Second start with the installed large set chosen and sounds set: the set
# is found under share/kavrin (a set not found would be forgotten and the
# choice cleared) and the record read back is saved unchanged.
printf '\016Staunton64.pcs' | dd of="$config" bs=1 seek=$((0x33)) conv=notrunc status=none
printf '\002' | dd of="$config" bs=1 seek=$((0x166)) conv=notrunc status=none
cp "$config" "$work/expected.cfg"
run_kavrin "$work/second.log"
grep -qF "\"Staunton64.pcs\" found: \"$prefix/share/kavrin/Staunton64.pcs\"" "$work/second.log" ||
  { cat "$work/second.log"; fail "the installed piece set was not found"; }
cmp "$config" "$work/expected.cfg" || fail "the settings read back were not saved unchanged"
# 5. Started with a file that is no game, it shows a message before its main
# loop runs; one SIGTERM still ends it, the settings written as at a close.
printf 'Dear members, the club meets on Friday at eight.\n' >"$work/notes.pgn"
rm -f "$config"
run_kavrin "$work/message.log" "$work/notes.pgn"
[ "$(stat -c %s "$config" 2>/dev/null)" = 364 ] || fail "no settings written after SIGTERM with a message open"
echo "installed programs start, find their files and keep their settings under $XDG_CONFIG_HOME"

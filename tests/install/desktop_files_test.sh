#!/usr/bin/env bash
# The launcher and the AppStream file as the desktop's own tools judge them,
# and the names that tie them to each other and to the icon.
#   desktop_files_test.sh SOURCE_DIR
set -euo pipefail
desktop=$1/resources/desktop/org.kavrin.Kavrin.desktop
metainfo=$1/resources/desktop/org.kavrin.Kavrin.metainfo.xml
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

grep -qx 'Icon=kavrin' "$desktop" || fail "the launcher does not use the installed icon name"
grep -qx 'Exec=kavrin %f' "$desktop" || fail "the launcher does not start kavrin with a file"
grep -q '<launchable type="desktop-id">org.kavrin.Kavrin.desktop</launchable>' "$metainfo" ||
  fail "the AppStream file does not name the launcher"
grep -q '<id>org.kavrin.Kavrin</id>' "$metainfo" || fail "the AppStream id is not the launcher's name"
grep -q 'setDesktopFileName(QStringLiteral("org.kavrin.Kavrin"))' "$1/app/main.cpp" ||
  fail "the program does not tell the desktop its launcher"
echo "launcher and AppStream file valid"

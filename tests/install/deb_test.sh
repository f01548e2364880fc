#!/usr/bin/env bash
# Builds the Debian package as the README does (cpack -G DEB from the release
# build) into a temporary folder and checks what it holds and what it needs.
#   deb_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/kavrin_${version}_amd64.deb
[ -f "$deb" ] || { ls "$work"; fail "no $deb"; }

# 1. The files, where a Debian system keeps them.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
for file in /usr/bin/kavrin /usr/bin/quillon-uci /usr/lib/libquillon.so.0 /usr/lib/libquillon.so.${version} \
  /usr/share/kavrin/Staunton64.pcs /usr/share/kavrin/kavrin.html /usr/share/kavrin/kavrin-suite.txt \
  /usr/share/applications/org.kavrin.Kavrin.desktop /usr/share/metainfo/org.kavrin.Kavrin.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/kavrin.svg /usr/share/icons/hicolor/16x16/apps/kavrin.png \
  /usr/share/icons/hicolor/256x256/apps/kavrin.png /usr/share/man/man6/kavrin.6.gz \
  /usr/share/man/man6/quillon-uci.6.gz; do
  grep -qxF "$file" "$work/files" || { cat "$work/files"; fail "$file is not in the package"; }
done
# Nothing of the build or of the tests, and no development link.
if grep -vE '^/$|^/usr/(bin/(kavrin|quillon-uci)|lib/libquillon\.so\.[0-9.]+|share/(kavrin|applications|metainfo|icons|man)(/.*)?|bin|lib|share)?/?$' \
  "$work/files"; then
  fail "unexpected files in the package"
fi

# 2. The control fields; Depends worked out from the programs' shared libraries.
[ "$(dpkg-deb -f "$deb" Package)" = kavrin ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "Architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  echo ", $depends" | grep -qF ", $package (>= " || fail "Depends lacks $package: $depends"
done
echo "$depends" | grep -q quillon && fail "Depends names the library the package carries: $depends"

# 3. The programs in it are stripped and find their library inside the package.
dpkg-deb -x "$deb" "$work/tree"
file -b "$work/tree/usr/bin/kavrin" | grep -q 'stripped' && ! file -b "$work/tree/usr/bin/kavrin" | grep -q 'not stripped' ||
  fail "kavrin is not stripped"
printf 'uci\nquit\n' | "$work/tree/usr/bin/quillon-uci" | grep -q '^uciok$' || fail "quillon-uci from the package"
echo "package $deb: $(wc -l <"$work/files") entries, Depends: $depends"

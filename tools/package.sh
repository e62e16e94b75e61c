#!/usr/bin/env bash
# The Debian package from a clean clone of the committed tree, checked the way
# a distribution checks it, then unpacked for the desktop tier to run.
# Usage: tools/package.sh OUTDIR [JOBS]
#   OUTDIR/vantry_*.deb   the package (and its .changes, .buildinfo, dbgsym)
#   OUTDIR/root/          the package unpacked: root/usr/bin/vantry ...
set -euo pipefail
out=$(realpath -m "$1")
jobs=${2:-$(nproc)}
top=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
start=$SECONDS

# A library the build gained (the Makefile installs it) but the package does not
# name builds here, where it is installed, and nowhere else. The benchmark's X
# damage library is not the programs'.
for dev in $(sed -n 's/^BUILD_PACKAGES = //p' "$top/Makefile"); do
  case $dev in *-dev) ;; *) continue ;; esac
  [ "$dev" = libxcb-damage0-dev ] && continue
  grep -q "^ *\(Build-Depends: \)\?$dev\b" "$top/debian/control" ||
    { echo "package: debian/control lacks the build dependency $dev (in the Makefile's BUILD_PACKAGES)"; exit 1; }
done

# The clone keeps its place between runs, so ccache finds its objects again.
rm -rf "$out/root" "$out"/vantry_* "$out"/vantry-dbgsym_*
mkdir -p "$out"
if [ -d "$out/src/.git" ]; then
  git -C "$out/src" fetch -q "$top" HEAD
  git -C "$out/src" reset -q --hard FETCH_HEAD
  git -C "$out/src" clean -q -dffx
else
  rm -rf "$out/src"
  git clone -q --no-hardlinks "$top" "$out/src"
  git -C "$out/src" checkout -q "$(git -C "$top" rev-parse HEAD)"
fi

# debhelper gives the build a HOME of its own inside the tree, which its clean
# step removes: the cache is named by its place, or nothing would be reused.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  CCACHE_DIR=$(ccache --get-config cache_dir)
  # Paths taken relative to the clone, so that a clone elsewhere finds them too.
  export CCACHE_DIR CCACHE_BASEDIR="$out/src"
fi
(cd "$out/src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) || {
  tail -40 "$out/build.log"; echo "package: dpkg-buildpackage failed (log: $out/build.log)"; exit 1; }
deb=$(ls "$out"/vantry_*.deb)
echo "package: built $(basename "$deb") in $((SECONDS - start)) s"

lintian --fail-on error,warning --info "$out"/vantry_*.changes
echo "package: lintian reports no error and no warning"

dpkg-deb -x "$deb" "$out/root"
appstreamcli validate --no-net "$out"/root/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$out/root/usr/share/applications/vantry.desktop"
for page in "$out"/root/usr/share/man/man1/*.1.gz; do
  mandoc -Tlint -W warning "$page"
done
for file in usr/bin/vantry usr/bin/vantry-collection usr/share/vantry/VANTRY.HLP \
            usr/share/icons/hicolor/scalable/apps/vantry.svg usr/share/icons/hicolor/48x48/apps/vantry.png; do
  test -f "$out/root/$file" || { echo "package: $file is missing"; exit 1; }
done
echo "package: checked in $((SECONDS - start)) s; unpacked in $out/root"

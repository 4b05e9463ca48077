#!/usr/bin/env bash
# Builds what a player downloads into dist/:
#   DideduDU-VERSION-setup.exe   the Windows installer (NSIS)
#   DideduDU-VERSION-win64.zip   didedudu.exe and a read-me, to unpack anywhere
#   didedudu_VERSION_amd64.deb   the Linux console program and its man page
# VERSION is the project version in CMakeLists.txt, the one number that the
# programs report too. Installs the Debian packages it needs when run as
# root. Reuses build-win/ when it is there (only the program is rebuilt);
# the Linux release build goes to build-deb/.
#   DIDEDUDU_MAINTAINER="Name <address>"   the Debian package's maintainer
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

ensure_packages build-essential cmake zlib1g-dev dpkg-dev \
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nsis zip
ensure_sqlite_source  # both programs build the pinned SQLite
for tool in cmake makensis zip dpkg-deb dpkg-shlibdeps \
  x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing" >&2; exit 1; }
done

version=$(sed -nE 's/^project\(didedudu VERSION ([0-9]+\.[0-9]+\.[0-9]+)[ )].*/\1/p' \
  CMakeLists.txt)
[ -n "$version" ] || { echo "package: no project version in CMakeLists.txt" >&2; exit 1; }
maintainer=${DIDEDUDU_MAINTAINER:-DideduDU developers <didedudu@example.org>}
# Dates and timestamps from the last commit, so that a rebuild of the same
# commit gives the same packages.
if commit_time=$(git log -1 --format=%ct 2>/dev/null) && [ -n "$commit_time" ]; then
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$commit_time}
else
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(date +%s)}
fi

dist=$PWD/dist
mkdir -p "$dist"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# quietly LOG_NAME COMMAND...: runs it with its output in a log that is
# shown only when it fails.
quietly() {
  local name=$1; shift
  if ! "$@" >"$work/$name.log" 2>&1; then
    tail -40 "$work/$name.log"
    echo "package: $name failed" >&2
    exit 1
  fi
}

# --- Windows: the program, the zip and the installer.
echo "package: building didedudu.exe $version"
if [ -f build-win/CMakeCache.txt ]; then
  quietly build-win env JOBS=2 scripts/build-win.sh --target didedudu
else
  quietly build-win env DIDEDUDU_TESTS=OFF JOBS=2 scripts/build-win.sh
fi
exe=build-win/didedudu.exe
# The read-me for Windows, with CRLF line ends for Notepad.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' packaging/readme-windows.txt \
  >"$work/README.txt"

zip_name=DideduDU-$version-win64.zip
mkdir -p "$work/zip/DideduDU-$version"
cp "$exe" "$work/zip/DideduDU-$version/didedudu.exe"
cp "$work/README.txt" "$work/zip/DideduDU-$version/README.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$work/zip/DideduDU-$version"/* "$work/zip/DideduDU-$version"
rm -f "$dist/$zip_name"
(cd "$work/zip" && zip -q -X -r "$dist/$zip_name" "DideduDU-$version")
echo "package: dist/$zip_name"

setup_name=DideduDU-$version-setup.exe
quietly makensis makensis -V2 -INPUTCHARSET UTF8 \
  "-DVERSION=$version" "-DEXE=$PWD/$exe" "-DREADME=$work/README.txt" \
  "-DICON=$PWD/resources/about204.ico" "-DOUTFILE=$dist/$setup_name" \
  packaging/didedudu.nsi
echo "package: dist/$setup_name"

# --- Linux: a stripped release build with Debian's hardening flags.
echo "package: building the Linux program $version"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
quietly build-deb build_linux build-deb -DCMAKE_BUILD_TYPE=Release \
  -DDIDEDUDU_TESTS=OFF \
  "-DCMAKE_C_FLAGS=$(flags CPPFLAGS) $(flags CFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)"

root=$work/deb
doc=$root/usr/share/doc/didedudu
install -d -m 0755 "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" "$doc"
install -m 0755 build-deb/didedudu "$root/usr/bin/didedudu"
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
  "$root/usr/bin/didedudu"
sed "s/@VERSION@/$version/g" packaging/didedudu.1 | gzip -9n \
  >"$root/usr/share/man/man1/didedudu.1.gz"
gzip -9n <README.md >"$doc/README.md.gz"
install -m 0644 packaging/copyright "$doc/copyright"
sed -e "s/@VERSION@/$version/g" -e "s/@MAINTAINER@/$maintainer/g" \
  -e "s/@DATE@/$(date -R -u -d "@$SOURCE_DATE_EPOCH")/g" packaging/changelog.in |
  gzip -9n >"$doc/changelog.gz"
chmod 0644 "$root/usr/share/man/man1/didedudu.1.gz" "$doc"/*.gz

# dpkg-shlibdeps reads the package's name and kind from debian/control.
mkdir -p "$work/shlibs/debian"
printf 'Source: didedudu\n\nPackage: didedudu\nArchitecture: amd64\n' \
  >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" &&
  dpkg-shlibdeps -O "-e$root/usr/bin/didedudu" 2>"$work/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p') || true
[ -n "$depends" ] || { cat "$work/shlibdeps.log"; echo "package: dpkg-shlibdeps failed" >&2; exit 1; }
installed_size=$(du -k -s --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/g" -e "s/@MAINTAINER@/$maintainer/g" \
  -e "s/@INSTALLED_SIZE@/$installed_size/g" -e "s/@DEPENDS@/$depends/g" \
  packaging/control.in >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) \
  >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

deb_name=didedudu_${version}_amd64.deb
quietly dpkg-deb dpkg-deb --root-owner-group -Zxz --build "$root" "$dist/$deb_name"
echo "package: dist/$deb_name"

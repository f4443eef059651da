#!/usr/bin/env bash
# Builds the Debian package dist/qitang_<version>_amd64.deb: installs the Debian packages that
# the build and the checks need, makes a Release build of its own in build-package/ (no tests),
# packs it with CPack, then checks the desktop entry (desktop-file-validate), the AppStream
# metainfo (appstreamcli validate, offline) and the package (lintian). Fails on an error.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libsqlite3-dev
          libxlsxwriter-dev libarchive-dev libssl-dev libgl-dev mdbtools-dev dpkg-dev file desktop-file-utils appstream
          lintian)
bash scripts/install-missing.sh "${packages[@]}"

# The changelog's and the metainfo's release date: the last commit's, so that a rebuild of the
# same commit gives the same files.
if SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2> /dev/null); then
    export SOURCE_DATE_EPOCH
fi

launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Built with the hardening flags of Debian's own packages.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DQITANG_BUILD_TESTS=OFF "${launcher[@]}" \
      -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" > /dev/null
cmake --build build-package --parallel
rm -f build-package/qitang_*.deb
(cd build-package && cpack -G DEB > /dev/null)

debs=(build-package/qitang_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "CPack made no single qitang_*_amd64.deb" >&2; exit 1; }
mkdir -p dist
rm -f dist/qitang_*.deb
deb="dist/$(basename "${debs[0]}")"
mv "${debs[0]}" "$deb"

# The checks run on the files as the package holds them.
contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents/usr/share/applications/qitang.desktop"
for metainfo in "$contents"/usr/share/metainfo/*.metainfo.xml; do
    appstreamcli validate --no-net "$metainfo"
done
lintian --fail-on error "$deb"

echo "$deb: $(dpkg-deb -f "$deb" Version), $(du -k "$deb" | cut -f1) KiB"
dpkg-deb -f "$deb" Depends Recommends

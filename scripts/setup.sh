#!/usr/bin/env bash
# Prepares a Debian 12 machine and this checkout: installs the Debian packages that are
# missing, configures and builds the program into build/app/. The build tree never holds an
# office's records: the program keeps them in its data folder (see scripts/run.sh).
# With --packages-only it installs the packages and builds nothing (scripts/test.sh --sanitized).
set -euo pipefail
cd "$(dirname "$0")/.."
packages_only=false
case "${1:-}" in
    "") ;;
    --packages-only) packages_only=true ;;
    *) echo "usage: bash scripts/setup.sh [--packages-only]" >&2; exit 2 ;;
esac

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libsqlite3-dev libxlsxwriter-dev
          libarchive-dev libssl-dev libgl-dev fonts-noto-cjk xvfb xauth clang-format qt6-translations-l10n clang
          libclang-rt-14-dev qt6-charts-dev libqt6opengl6-dev poppler-utils ccache mdbtools-dev libpq-dev
          postgresql postgresql-client)
bash scripts/install-missing.sh "${packages[@]}"
$packages_only && exit 0

launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" > /dev/null
cmake --build build --parallel

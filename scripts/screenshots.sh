#!/usr/bin/env bash
# Takes the README's pictures (docs/screenshots/*.png) again over the demonstration office of
# tests/common/DemoOffice: builds build/docs/qitang-screenshots and runs it on a virtual display
# of 1280x800 (xvfb-run), where it walks through the program's windows as a user would and saves
# every picture. Rerun it whenever a window changes; a window whose buttons or fields were renamed
# stops the walk with a message naming the step.
#
# Windows are pictured as they paint themselves, without the title bars a window manager would
# add: no window manager is installed on the project's machines, and the same picture then comes
# out wherever the script runs. The printed papers are their first page rendered at 80 dpi.
#
# Needs what scripts/setup.sh installs (xvfb, xauth, poppler-utils, fonts-noto-cjk). It writes into
# the source tree only docs/screenshots/, and only once every picture was taken.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/build.ninja ]; then
    launcher=()
    command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" > /dev/null
fi
cmake --build build --parallel --target qitang-screenshots

pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
env QT_QPA_PLATFORM=xcb LANG=C.UTF-8 QT_LOGGING_RULES='qt.qpa.*=false' \
    timeout 600 xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" build/docs/qitang-screenshots "$pictures"
# Every picture the README shows must have been taken again.
for linked in $(grep -o 'docs/screenshots/[A-Za-z0-9_-]*\.png' README.md | sort -u); do
    if [ ! -f "$pictures/$(basename "$linked")" ]; then
        echo "the walk took no picture $(basename "$linked"), which README.md shows" >&2
        exit 1
    fi
done
cp "$pictures"/*.png docs/screenshots/
echo "$(ls "$pictures"/*.png | wc -l) pictures written to docs/screenshots/"

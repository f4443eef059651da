#!/usr/bin/env bash
# Builds the whole project a second time with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitized/ and runs every test there, the server rows included. Any report from
# the project's code fails the run: undefined behaviour aborts (no recovery), as do memory
# errors and leaks. Run after scripts/test.sh (which installs the packages). Compiler: $CXX,
# else g++.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# -O1 keeps the build and the run short while the reports keep their line numbers.
cmake -S . -B build-sanitized -G Ninja -DCMAKE_BUILD_TYPE=Sanitized \
    -DCMAKE_CXX_COMPILER="${CXX:-g++}" -DCMAKE_C_COMPILER="${CC:-gcc}" \
    "-DCMAKE_CXX_FLAGS_SANITIZED=-O1 -g $flags" "-DCMAKE_C_FLAGS_SANITIZED=-O1 -g $flags" \
    "-DCMAKE_EXE_LINKER_FLAGS_SANITIZED=$flags" "${launcher[@]}" > /dev/null
began=$SECONDS
cmake --build build-sanitized --parallel
echo "== sanitized build: $((SECONDS - began)) s"

supp="$root/scripts/sanitizer-suppressions"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# Beside a throw-away server too, so that the server engine's code runs under the sanitizers
# (it adds about three minutes).
bash scripts/with-postgres.sh ctest --test-dir build-sanitized --output-on-failure --timeout 600 -j2

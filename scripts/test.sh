#!/usr/bin/env bash
# Sets up (see setup.sh) and runs every test beside a throw-away PostgreSQL server
# (with-postgres.sh) for the server engine's tests; the GUI tests use Qt's offscreen platform.
# With --sanitized (what .ci/run does) the packages are installed, the plain build is left out
# and the suite runs once, in the build with the address and undefined-behaviour sanitizers
# (test-sanitized.sh): every test and check, in about half the time of running it twice.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
    "")
        bash scripts/setup.sh
        bash scripts/check-format.sh
        export QT_QPA_PLATFORM=offscreen
        bash scripts/with-postgres.sh ctest --test-dir build --output-on-failure --timeout 300 -j2
        ;;
    --sanitized)
        bash scripts/setup.sh --packages-only
        bash scripts/check-format.sh
        bash scripts/test-sanitized.sh
        ;;
    *)
        echo "usage: bash scripts/test.sh [--sanitized]" >&2
        exit 2
        ;;
esac

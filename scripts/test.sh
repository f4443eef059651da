#!/usr/bin/env bash
# Sets up (see setup.sh) and runs every test beside a throw-away PostgreSQL server
# (with-postgres.sh) for the server engine's tests; the GUI tests use Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
bash scripts/with-postgres.sh ctest --test-dir build --output-on-failure --timeout 300 -j2

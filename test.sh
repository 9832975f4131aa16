#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test; ends with CTest's summary.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD=${TARVOKIN_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/setup"
"$ROOT/scripts/build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" "$@"

#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test; ends with CTest's summary.
# The tests labelled `server` talk to a private PostgreSQL server that is
# started here (data folder in the build tree) and stopped at the end.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD=${TARVOKIN_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/setup"
"$ROOT/scripts/build"
export QT_QPA_PLATFORM=offscreen
PGDIR=$BUILD/pgserver
trap '"$ROOT/scripts/pgserver" stop "$PGDIR" || true' EXIT
"$ROOT/scripts/pgserver" start "$PGDIR"
# shellcheck disable=SC1091
source "$PGDIR/env"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" "$@"

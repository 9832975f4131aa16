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
XVFB_PID=
cleanup() {
  "$ROOT/scripts/pgserver" stop "$PGDIR" || true
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT
# The tests labelled `xvfb` (the earth view's globe needs WebGL, which the
# offscreen platform lacks) run on a private virtual X display.
unset DISPLAY
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    # Only the tests that run on xcb take it (tests/support/TestMain.cpp);
    # the offscreen ones keep no display.
    export TARVOKIN_TEST_DISPLAY=":$n"
    break
  fi
done
"$ROOT/scripts/pgserver" start "$PGDIR"
# shellcheck disable=SC1091
source "$PGDIR/env"
rc=0
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" -LE xvfb "$@" || rc=$?
# The globe's web engine on Xvfb's software GL has now and then crashed while
# starting up, before any test code ran: those few tests get up to three tries.
ctest --test-dir "$BUILD" --output-on-failure -L xvfb --repeat until-pass:3 "$@" || rc=$?
exit $rc

#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test; ends with CTest's summary,
# then the time of each step and the slowest tests.
# The tests labelled `server` talk to a private PostgreSQL server that is
# started here (data folder in the build tree) and stopped at the end.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD=${TARVOKIN_BUILD_DIR:-$ROOT/build}
START=$SECONDS
"$ROOT/scripts/setup"
SETUP_DONE=$SECONDS
"$ROOT/scripts/build"
BUILD_DONE=$SECONDS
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
LOG=$BUILD/test-times.log
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" -LE xvfb "$@" 2>&1 | tee "$LOG" ||
  rc=$?
# The globe's web engine on Xvfb's software GL has now and then crashed while
# starting up, before any test code ran: those few tests get up to three tries.
ctest --test-dir "$BUILD" --output-on-failure -L xvfb --repeat until-pass:3 "$@" 2>&1 |
  tee -a "$LOG" || rc=$?
END=$SECONDS
echo
echo "times: setup $((SETUP_DONE - START)) s, build $((BUILD_DONE - SETUP_DONE)) s," \
  "tests $((END - BUILD_DONE)) s, in all $((END - START)) s (load: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "the slowest tests:"
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 s  \1/p' "$LOG" |
  sort -rn | awk 'NR <= 5'
exit $rc

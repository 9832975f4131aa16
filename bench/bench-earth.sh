#!/usr/bin/env bash
# The earth view on a county of 10,000 households (made once by tools/mkcounty,
# kept under $DATA): first frame, the county's KML shown, idle CPU. Runs on a
# private Xvfb display (the globe needs WebGL).
# Usage: bench/bench-earth.sh [build folder]   (ROUNDS=3)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-earth}
ROUNDS=${ROUNDS:-3}
for exe in tools/mkcounty bin/bench_earth; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first"; exit 1; }
done
county=$DATA/county
[ -f "$county/林区.shp" ] || QT_QPA_PLATFORM=offscreen "$BUILD/tools/mkcounty" "$county" --households 10000 --seed 7
n=97
Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
uptime
DISPLAY=":$n" QT_QPA_PLATFORM=xcb "$BUILD/bin/bench_earth" "$county" "$ROUNDS" 2>/dev/null

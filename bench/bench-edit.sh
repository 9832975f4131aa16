#!/usr/bin/env bash
# Vertex editing (one drag move with its repaint, 1:10,000) and the passes of
# the layer repair on the synthetic 100k county (bench_edit). The county is
# made with the shared script when it is missing. No peer: the figures are
# checked against their limits (16 ms a move, 30 s the repair).
# Usage: bench/bench-edit.sh [build folder]   (default: build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_edit
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
BIN=${BIN:-/tmp/tarvokin-peers/bin}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_edit first ($BENCH)"; exit 1; }
[ -f "$DATA/plain/county100k.shp" ] || CHECK=0 DATA=$DATA BIN=$BIN bash "$SHARED/make-county.sh"
uptime
BENCH_LAYER=$DATA/plain/county100k.shp "$BENCH"

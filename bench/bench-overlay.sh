#!/usr/bin/env bash
# The editing engine's overlays of two 10,000-vertex polygons beside the GEOS
# C API on prebuilt geometries (ratio limit 1.2), and the split of a
# 10,000-vertex polygon (limit 50 ms).
# Usage: bench/bench-overlay.sh [build folder]   (default: build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_overlay
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_overlay first ($BENCH)"; exit 1; }
uptime
"$BENCH"

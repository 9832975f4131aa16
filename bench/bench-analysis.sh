#!/usr/bin/env bash
# The analysis tools on the synthetic county at 10k and 100k patches, beside
# GDAL in the same run (bench_analysis): the buffer of every patch at 10 m
# beside ogr2ogr -dialect sqlite ST_Buffer (limit ratio 1), the overlap of a
# 1,000-vertex polygon (limit 0.1 s; OGR in process beside it) and the field
# statistics of 面积 beside ogrinfo -sql (limit ratio 0.5). The county is
# made with the shared script when it is missing.
# Usage: bench/bench-analysis.sh [build folder]   (default: build; ROUNDS=3)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_analysis
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
BIN=${BIN:-/tmp/tarvokin-peers/bin}
ROUNDS=${ROUNDS:-3}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_analysis first ($BENCH)"; exit 1; }
[ -f "$DATA/plain/county100k.shp" ] && [ -f "$DATA/plain/county10k.shp" ] ||
  CHECK=0 DATA=$DATA BIN=$BIN bash "$SHARED/make-county.sh"
uptime
"$BENCH" "$DATA/plain" "$ROUNDS"
uptime

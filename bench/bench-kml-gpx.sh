#!/usr/bin/env bash
# The synthetic 100k county written as KML and as GPX by the program
# (bench_kml_gpx) and, beside it, by GDAL's ogr2ogr (KML and GPX drivers,
# reprojected to WGS 84). The county is made with the shared script when it
# is missing. Repeats each run ROUNDS times.
# Usage: bench/bench-kml-gpx.sh [build folder]   (default: build; ROUNDS=3)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_kml_gpx
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
BIN=${BIN:-/tmp/tarvokin-peers/bin}
OUT=${BENCH_OUT:-/tmp/tarvokin-kml-gpx}
ROUNDS=${ROUNDS:-3}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_kml_gpx first ($BENCH)"; exit 1; }
SHP=$DATA/plain/county100k.shp
[ -f "$SHP" ] || CHECK=0 DATA=$DATA BIN=$BIN bash "$SHARED/make-county.sh"
mkdir -p "$OUT"
BENCH_LAYER=$SHP BENCH_OUT=$OUT "$BENCH" --benchmark_repetitions="$ROUNDS"
# The peer: the same layer through GDAL, whole runs timed by the shell.
peer() {
  local name=$1; shift
  for i in $(seq "$ROUNDS"); do
    rm -rf "$OUT/peer.$name"
    local t0=$(date +%s.%N)
    ogr2ogr "$@" >/dev/null 2>&1
    local t1=$(date +%s.%N)
    printf 'ogr2ogr %-6s %8.0f ms  %6.1f MB\n' "$name" "$(echo "($t1 - $t0) * 1000" | bc)" \
      "$(echo "$(stat -c %s "$OUT/peer.$name") / 1000000" | bc -l)"
  done
}
# GDAL's streaming KML driver: its LIBKML driver builds the document in
# memory and takes over 20 minutes on this layer.
peer kml -f KML -t_srs EPSG:4326 "$OUT/peer.kml" "$SHP"
peer gpx -f GPX -t_srs EPSG:4326 -nlt MULTILINESTRING -lco FORCE_GPX_ROUTE=YES "$OUT/peer.gpx" "$SHP"

#!/usr/bin/env bash
# The synthetic 100k county written as KML and as GPX by the program
# (bench_kml_gpx) and, beside it, by GDAL's ogr2ogr (KML and GPX drivers,
# reprojected to WGS 84); and a county project of 10,000 households made by
# tools/mkcounty: its 林区 layer through the same writer, 导出三维数据 run in
# the main window on the whole project, and ogr2ogr writing that layer as
# KML. The county and the project are made when missing. ROUNDS rounds,
# each running ours and then the peer; the summary gives the medians and
# the ratios ours/peer, and the window's path against the plain writer.
# Usage: bench/bench-kml-gpx.sh [build folder]   (default: build; ROUNDS=3)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_kml_gpx
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
BIN=${BIN:-/tmp/tarvokin-peers/bin}
PROJECT=${PROJECT:-/tmp/tarvokin-peers/kml/county-10000}
OUT=${BENCH_OUT:-/tmp/tarvokin-kml-gpx}
ROUNDS=${ROUNDS:-3}
export QT_QPA_PLATFORM=offscreen
export TARVOKIN_HOME=${TARVOKIN_HOME:-$BUILD/bin}
for exe in "$BENCH" "$BUILD/tools/mkcounty"; do
  [ -x "$exe" ] || { echo "build $(basename "$exe") first ($exe)"; exit 1; }
done
SHP=$DATA/plain/county100k.shp
[ -f "$SHP" ] || CHECK=0 DATA=$DATA BIN=$BIN bash "$SHARED/make-county.sh"
if [ ! -f "$PROJECT/林区.shp" ]; then
  mkdir -p "$(dirname "$PROJECT")"
  "$BUILD/tools/mkcounty" "$PROJECT" --households 10000 >/dev/null
fi
mkdir -p "$OUT"
TIMES=$OUT/times.txt
: > "$TIMES"
# The peer: one layer through GDAL, the whole run timed by the shell.
peer() {
  local name=$1; shift
  rm -rf "$OUT/peer.$name"
  local t0=$(date +%s.%N)
  ogr2ogr "$@" >/dev/null 2>&1
  local t1=$(date +%s.%N)
  local ms=$(echo "($t1 - $t0) * 1000" | bc)
  local mb=$(echo "$(stat -c %s "$OUT/peer.$name") / 1000000" | bc -l)
  printf 'ogr2ogr %-12s %8.0f ms  %6.1f MB\n' "$name" "$ms" "$mb"
  echo "peer_$name $ms" >> "$TIMES"
}
for round in $(seq "$ROUNDS"); do
  echo "round $round, load $(cut -d' ' -f1-3 /proc/loadavg)"
  BENCH_LAYER=$SHP BENCH_PROJECT=$PROJECT BENCH_OUT=$OUT "$BENCH" \
    --benchmark_out="$OUT/ours.json" --benchmark_out_format=json 2>/dev/null | grep iterations
  python3 - "$OUT/ours.json" >> "$TIMES" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    print(b["name"].split("/")[0], b["real_time"])
EOF
  # GDAL's streaming KML driver: its LIBKML driver builds the document in
  # memory and takes over 20 minutes on the 100k layer.
  peer kml -f KML -t_srs EPSG:4326 "$OUT/peer.kml" "$SHP"
  peer gpx -f GPX -t_srs EPSG:4326 -nlt MULTILINESTRING -lco FORCE_GPX_ROUTE=YES "$OUT/peer.gpx" "$SHP"
  peer project.kml -f KML -t_srs EPSG:4326 "$OUT/peer.project.kml" "$PROJECT/林区.shp"
done
python3 - "$TIMES" <<'EOF'
import statistics, sys
t = {}
for line in open(sys.argv[1]):
    name, ms = line.split()
    t.setdefault(name, []).append(float(ms))
m = {k: statistics.median(v) for k, v in t.items()}
def row(label, ours, peer):
    if ours in m and peer in m:
        print(f"{m[ours]:8.0f} ms {m[peer]:8.0f} ms  ratio {m[ours] / m[peer]:.2f}  {label}")
print(f"medians of {len(t.get('BM_KmlExport', []))} rounds: ours, the other, ours/other")
row("KML, 100k county (ogr2ogr)", "BM_KmlExport", "peer_kml")
row("GPX, 100k county (ogr2ogr)", "BM_GpxExport", "peer_gpx")
row("KML, project layer (ogr2ogr)", "BM_KmlExportProjectLayer", "peer_project.kml")
row("KML, 导出三维数据 (ogr2ogr)", "BM_KmlExportWindow", "peer_project.kml")
row("导出三维数据 / the plain writer", "BM_KmlExportWindow", "BM_KmlExportProjectLayer")
EOF

#!/usr/bin/env bash
# The map merge tool on the synthetic county, ours beside GDAL in one run:
#   ours  bench_merge: MoMapMerge merging the 100k county three times into a
#         new shapefile (300,000 patches), built beside the target and put in
#         place at the end
#   peer  ogr2ogr: the county copied into a new shapefile, then appended to it
#         twice (-append), written in CP936 as ours is (-lco ENCODING=CP936;
#         without it GDAL would write the Chinese texts as ISO-8859-1)
# Rounds alternate ours and the peer; each figure is the median of ROUNDS
# whole runs (a fresh process each, the target removed before), ratio
# ours / peer.
# Usage: bench/bench-merge.sh [build folder]   (ROUNDS=5, BENCH_LAYER)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
ROUNDS=${ROUNDS:-5}
LAYER=${BENCH_LAYER:-/tmp/tarvokin-peers/county/plain/county100k.shp}
[ -f "$LAYER" ] || { echo "no county layer at $LAYER (../shared/bench/make-county.sh)"; exit 1; }
cmake --build "$BUILD" --target bench_merge >/dev/null
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
now() { date +%s.%N; }
ours=() peer=()
for ((i = 1; i <= ROUNDS; i++)); do
  rm -f "$OUT"/ours.*
  t=$("$BUILD/bench/bench_merge" "$OUT/ours.shp" "$LAYER" "$LAYER" "$LAYER" | cut -d' ' -f1)
  ours+=("$t")
  rm -f "$OUT"/peer.*
  s=$(now)
  ogr2ogr -f "ESRI Shapefile" -lco ENCODING=CP936 "$OUT/peer.shp" "$LAYER"
  ogr2ogr -append "$OUT/peer.shp" "$LAYER" -nln peer
  ogr2ogr -append "$OUT/peer.shp" "$LAYER" -nln peer
  peer+=("$(echo "$(now) - $s" | bc)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
mo=$(median "${ours[@]}") mp=$(median "${peer[@]}")
echo "records: ours $(ogrinfo -ro -so -al "$OUT/ours.shp" | grep 'Feature Count'), peer $(ogrinfo -ro -so -al "$OUT/peer.shp" | grep 'Feature Count')"
printf 'merge 3 x %s   ours %.2f s   ogr2ogr %.2f s   ratio %.2f\n' "$(basename "$LAYER")" "$mo" "$mp" "$(echo "$mo / $mp" | bc -l)"

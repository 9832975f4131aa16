#!/usr/bin/env bash
# The query window's scan of the 100k county beside ogrinfo -where on the
# same file, in alternated rounds: each round one fresh process of ours
# (bench_query_scan: open + first search, and the search of the open layer)
# and one ogrinfo run (-so -where: open, filter and count, timed whole).
# Prints the medians, the ratios ours / ogrinfo and the load average.
# Usage: bench/bench-query-scan.sh [build folder]   (ROUNDS=7)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_query_scan
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
ROUNDS=${ROUNDS:-7}
LAYER=$DATA/plain/county100k.shp
# The query of the rows 图斑编号 包含 15 或 面积 大于等于 N: with N = 10 every
# patch matches (areas are square metres), with 30000 about a fifth.
# OGR SQL wants a non-ASCII column name quoted.
QUERIES=(10 30000)
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_query_scan first ($BENCH)"; exit 1; }
[ -f "$LAYER" ] || CHECK=0 DATA=$DATA bash "$SHARED/make-county.sh"

for limit in "${QUERIES[@]}"; do
OURS_WHERE="图斑编号 Like '%15%' or 面积>=$limit"
OGR_WHERE="\"图斑编号\" LIKE '%15%' OR \"面积\">=$limit"
ours_open=() ours_scan=() peer=()
for round in $(seq "$ROUNDS"); do
  out=$(BENCH_LAYER=$LAYER BENCH_WHERE=$OURS_WHERE "$BENCH" 2>/dev/null)
  read -r _ open n < <(grep '^open-scan' <<<"$out")
  read -r _ scan _ < <(grep '^scan' <<<"$out")
  t0=$(date +%s%N)
  count=$(ogrinfo -ro -so "$LAYER" county100k -where "$OGR_WHERE" | sed -n 's/^Feature Count: //p')
  t1=$(date +%s%N)
  ours_open+=("$open") ours_scan+=("$scan") peer+=("$(( (t1 - t0) / 1000 ))e-3")
  [ "$n" = "$count" ] || { echo "round $round: ours found $n, ogrinfo $count"; exit 1; }
  echo "round $round: ours open+scan $open ms, scan $scan ms; ogrinfo $(( (t1 - t0) / 1000000 )) ms; $n found" >&2
done
python3 - "${ours_open[*]}" "${ours_scan[*]}" "${peer[*]}" "$n" "$(cut -d' ' -f1-3 /proc/loadavg)" "$OURS_WHERE" <<'PY'
import statistics, sys
med = lambda s: statistics.median(float(x) for x in s.split())
o, s, p = med(sys.argv[1]), med(sys.argv[2]), med(sys.argv[3])
print(f"county100k, {sys.argv[6]}: {sys.argv[4]} patches found; medians, ms; load average {sys.argv[5]}")
print(f"ogrinfo -so -where (whole run)      {p:9.1f}")
print(f"ours: open + first search           {o:9.1f}   ratio {o / p:.2f}")
print(f"ours: search of the open layer      {s:9.1f}   ratio {s / p:.2f}")
PY
done

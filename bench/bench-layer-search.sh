#!/usr/bin/env bash
# Opening, first searches and deletions of the synthetic county, ours beside
# GDAL in the same run:
#   ours  bench_layer_search: the program's own path (DataConnection,
#         GeoDataset, MapLayer, SearchExpression("图斑编号='…'"),
#         MoNormal::DeleteFeatures) on the plain copy
#   peer  peer_gdal_layer: the same steps through the GDAL API on the copy
#         with its .ind/.idm attribute index (and, for opening, the plain
#         copy), and ogrinfo -where on the indexed copy timed whole
# Every figure is the median of ROUNDS samples, ours and the peer's taken in
# turn, each sample a fresh process that opened and searched another layer
# (the 10k county) first, so that one-time start-up counts on neither side.
# Ratios are our time / the peer's. The growth rows divide the 300k figure
# by the 100k one; the 300k county (600 x 500 cells) is made with the shared
# generator when it is missing.
# The open + first search rows are timed twice: on every core, and with both
# programs pinned to one (taskset -c $CPU, default 2).
# A big set whose records were all checked once is opened again from what
# the check found, kept in the cache folder while its files stay unchanged:
# the open + search rows time that (the first open of the whole run, which
# keeps the record, is the warm-up). The first-open rows time the open as
# after the files changed, with nothing kept (an empty cache folder each
# sample), beside GDAL opening the plain copy (the dataset, its layer and
# feature count) and, with the search, beside GDAL's open + search.
# With a second build folder, its bench_layer_search is timed in the same
# rounds too (a "before" column).
# Run time: about 4 minutes with ROUNDS=5 once the counties exist (making
# the 300k county takes a minute or two, once).
# Usage: bench/bench-layer-search.sh [build folder [before build folder]]
#        (default: build; ROUNDS=5, CPU=2)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_layer_search
BEFORE=${2:+$2/bench/bench_layer_search}
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
DATA300=${DATA300:-/tmp/tarvokin-peers/county300k}
BIN=${BIN:-/tmp/tarvokin-peers/bin}
ROUNDS=${ROUNDS:-5}
CPU=${CPU:-2}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_layer_search first ($BENCH)"; exit 1; }
[ -z "$BEFORE" ] || [ -x "$BEFORE" ] || { echo "no bench_layer_search in $2"; exit 1; }
command -v ogrinfo >/dev/null || { echo "ogrinfo missing (GDAL tools)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The counties: 100k and 10k from the shared script, 300k from its generator.
[ -f "$DATA/indexed/county100k.shp" ] || CHECK=0 DATA=$DATA BIN=$BIN bash "$SHARED/make-county.sh"
if [ ! -f "$DATA300/indexed/county300k.shp" ]; then
  mkdir -p "$DATA300/plain" "$DATA300/indexed" "$BIN"
  [ -x "$BIN/make_county" ] ||
    g++ -O2 -std=c++17 "$SHARED/make_county.cpp" -o "$BIN/make_county" $(pkg-config --cflags --libs gdal)
  "$BIN/make_county" "$DATA300/plain/county300k.shp" 600 500 150 20240601
  cp "$DATA300/plain/county300k".* "$DATA300/indexed/"
  ogrinfo -q "$DATA300/indexed/county300k.shp" -sql "CREATE SPATIAL INDEX ON county300k"
  ogrinfo -q "$DATA300/indexed/county300k.shp" -sql "CREATE INDEX ON county300k USING 图斑编号"
fi
PEER=$WORK/peer_gdal_layer
g++ -O2 -std=c++17 "$ROOT/bench/peer_gdal_layer.cpp" -o "$PEER" $(pkg-config --cflags --libs gdal)
WARM_PLAIN=$DATA/plain/county10k.shp
WARM_INDEXED=$DATA/indexed/county10k.shp

declare -A PLAIN=([100k]=$DATA/plain/county100k.shp [300k]=$DATA300/plain/county300k.shp)
declare -A INDEXED=([100k]=$DATA/indexed/county100k.shp [300k]=$DATA300/indexed/county300k.shp)
declare -A ID POINT
for n in 100k 300k; do
  # The patch in the middle of the layer, as our benchmark picks it.
  line=$(BENCH_LAYER=${PLAIN[$n]} "$BENCH" --benchmark_list_tests 2>&1 >/dev/null | grep '^layer=')
  ID[$n]=$(sed 's/.* id=\([^ ]*\) .*/\1/' <<<"$line")
  POINT[$n]=$(sed 's/.* point=//' <<<"$line")
done

RESULTS=$WORK/results.txt
: >"$RESULTS"
# PIN: the command both sides run under (empty: every core).
PIN=()
# ours <row> <layer> <benchmark> [binary column]: one sample of our
# benchmark (or the before build's), in ms; with FRESH=1 nothing is kept
# from earlier opens.
ours() {
  local bin=${4:-$BENCH} col=${5:-ours} cache=()
  [ "${FRESH:-0}" = 1 ] && cache=(XDG_CACHE_HOME="$(mktemp -d -p "$WORK")")
  env "${cache[@]}" BENCH_LAYER="${PLAIN[$2]}" BENCH_ID="${ID[$2]}" BENCH_POINT="${POINT[$2]}" \
    BENCH_WARMUP="$WARM_PLAIN" BENCH_ITERATIONS=1 "${PIN[@]}" "$bin" --benchmark_filter="^$3/" \
    --benchmark_format=json 2>/dev/null >"$WORK/ours.json"
  python3 - "$WORK/ours.json" "$1" "$col" >>"$RESULTS" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
if b.get("error_occurred"):
    sys.exit(f"{sys.argv[2]}: {b.get('error_message')}")
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
print(sys.argv[2], sys.argv[3], b["real_time"] * scale[b["time_unit"]])
PY
  if [ -n "$BEFORE" ] && [ -z "${4:-}" ]; then ours "$1" "$2" "$3" "$BEFORE" before; fi
}
# peer <row> <column> <file> <step> <id|->: one sample of the GDAL API.
peer() {
  PEER_WARMUP=$WARM_INDEXED "${PIN[@]}" "$PEER" "$4" "$3" "$5" 1 | awk -v r="$1" -v c="$2" '{print r, c, $2}' >>"$RESULTS"
}
# ogrinfo -where on the indexed copy, the whole process.
ogr() {
  local n=$1 t0 t1
  t0=$(date +%s%N)
  ogrinfo -ro -q "${INDEXED[$n]}" "county$n" -where "\"图斑编号\"='${ID[$n]}'" >/dev/null
  t1=$(date +%s%N)
  echo "open-search-$n ogrinfo $(( (t1 - t0) / 1000 ))e-3" >>"$RESULTS"
}

for round in $(seq "$ROUNDS"); do
  echo "round $round of $ROUNDS" >&2
  for n in 100k 300k; do
    FRESH=1 ours "first-open-$n" "$n" BM_Open
    peer "first-open-$n" plain "${PLAIN[$n]}" open -
    FRESH=1 ours "first-open-search-$n" "$n" BM_OpenAndFirstIdSearch
    peer "first-open-search-$n" indexed "${INDEXED[$n]}" open-search "${ID[$n]}"
    PIN=(taskset -c "$CPU")
    FRESH=1 ours "first-open-$n-1" "$n" BM_Open
    peer "first-open-$n-1" plain "${PLAIN[$n]}" open -
    FRESH=1 ours "first-open-search-$n-1" "$n" BM_OpenAndFirstIdSearch
    peer "first-open-search-$n-1" indexed "${INDEXED[$n]}" open-search "${ID[$n]}"
    PIN=()
    ours "open-search-$n" "$n" BM_OpenAndFirstIdSearch
    peer "open-search-$n" indexed "${INDEXED[$n]}" open-search "${ID[$n]}"
    ogr "$n"
    PIN=(taskset -c "$CPU")
    ours "open-search-$n-1" "$n" BM_OpenAndFirstIdSearch
    peer "open-search-$n-1" indexed "${INDEXED[$n]}" open-search "${ID[$n]}"
    PIN=()
    ours "first-search-$n" "$n" BM_FirstIdSearch
    peer "first-search-$n" indexed "${INDEXED[$n]}" first-search "${ID[$n]}"
    ours "delete-$n" "$n" BM_DeleteFivePercent
    peer "delete-$n" indexed "${INDEXED[$n]}" delete -
  done
  peer open-search-100k plain "${PLAIN[100k]}" open-search "${ID[100k]}"
  peer first-open-search-100k plain "${PLAIN[100k]}" open-search "${ID[100k]}"
done

echo "load: $(uptime | sed 's/.*load average: //')"
python3 - "$RESULTS" "${ID[100k]}" "${ID[300k]}" "$ROUNDS" "$CPU" <<'PY'
import collections, statistics, sys
path, id100, id300, rounds, cpu = sys.argv[1:]
samples = collections.defaultdict(list)
for line in open(path):
    row, col, ms = line.split()
    samples[(row, col)].append(float(ms))
med = {k: statistics.median(v) for k, v in samples.items()}
before = any(col == "before" for _, col in med)
# Our columns, then each peer with the ratio ours / peer.
ours_cols = (["before"] if before else []) + ["ours"]
peers = (("indexed", "GDAL API", "indexed"), ("plain", "GDAL API", "plain"),
         ("ogrinfo", "ogrinfo", "whole run"))

print(f"county100k (100,000 patches, 图斑编号 '{id100}'), county300k ('{id300}');"
      f" medians of {rounds} rounds, ms; ratio = ours / peer")
print(f"{'':36}" + "".join(f"{c:>9}" for c in ours_cols)
      + "".join(f"{a:>11}{'ratio':>7}" for _, a, _ in peers))
print(f"{'':36}" + " " * 9 * len(ours_cols) + "".join(f"{b:>11}{'':7}" for _, _, b in peers))

def line(label, row):
    out = f"{label:36}"
    for c in ours_cols:
        v = med.get((row, c))
        out += f"{v:9.1f}" if v else f"{'':9}"
    ours = med[(row, "ours")]
    for col, _, _ in peers:
        p = med.get((row, col))
        out += f"{p:11.1f}{ours / p:7.2f}" if p else f"{'':18}"
    print(out)

def growth(label, row):
    out = f"{label:36}"
    for c in ours_cols:
        out += f"{'x%.2f' % (med[(row + '-300k', c)] / med[(row + '-100k', c)]):>9}"
    p = med[(row + "-300k", "indexed")] / med[(row + "-100k", "indexed")]
    print(out + f"{'x%.2f' % p:>11}")

line("first open (nothing kept), 100k", "first-open-100k")
line(f"  the same on core {cpu} alone", "first-open-100k-1")
line("first open (nothing kept), 300k", "first-open-300k")
line(f"  the same on core {cpu} alone", "first-open-300k-1")
line("first open + first id search, 100k", "first-open-search-100k")
line(f"  the same on core {cpu} alone", "first-open-search-100k-1")
line("first open + first id search, 300k", "first-open-search-300k")
line(f"  the same on core {cpu} alone", "first-open-search-300k-1")
line("open + first id search, 100k", "open-search-100k")
line(f"  the same on core {cpu} alone", "open-search-100k-1")
line("open + first id search, 300k", "open-search-300k")
line(f"  the same on core {cpu} alone", "open-search-300k-1")
line("first id search (layer open), 100k", "first-search-100k")
line("first id search (layer open), 300k", "first-search-300k")
growth("  growth 100k -> 300k", "first-search")
line("delete 5 % by id, 100k", "delete-100k")
line("delete 5 % by id, 300k", "delete-300k")
growth("  growth 100k -> 300k", "delete")
PY

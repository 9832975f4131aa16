#!/usr/bin/env bash
# Searches of a 100,000-patch layer: bench_layer_search (open, search by
# 图斑编号 and at a point, each first and repeated) beside ogrinfo doing the
# same two searches on the same file, each ogrinfo run timed whole (open and
# search; hyperfine when installed, else the median of 5 runs).
# Usage: bench/bench-layer-search.sh [build folder]   (default: build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_layer_search
[ -x "$BENCH" ] || { echo "build bench_layer_search first ($BENCH)"; exit 1; }
command -v ogrinfo >/dev/null || { echo "ogrinfo missing (GDAL tools)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Ours; the benchmark writes the layer into $WORK and names the patch and
# the point it searched for in the output's context.
BENCH_LAYER_DIR=$WORK "$BENCH" --benchmark_format=json >"$WORK/ours.json"
read -r SHP ID X Y < <(python3 - "$WORK/ours.json" <<'PY'
import json, sys
c = json.load(open(sys.argv[1]))["context"]
x, y = c["point"].split()
print(c["layer"], c["patch_id"], x, y)
PY
)
LAYER=$(basename "$SHP" .shp)
WHERE="\"图斑编号\"='$ID'"
read -r XMIN YMIN XMAX YMAX < <(python3 -c "x,y=float('$X'),float('$Y');print(x-1,y-1,x+1,y+1)")

# Both ogrinfo searches must find the one patch.
found() { "$@" | grep -c '^OGRFeature' || true; }
n=$(found ogrinfo -ro "$SHP" "$LAYER" -where "$WHERE")
[ "$n" = 1 ] || { echo "ogrinfo -where found $n features, expected 1"; exit 1; }
n=$(found ogrinfo -ro "$SHP" "$LAYER" -spat "$XMIN" "$YMIN" "$XMAX" "$YMAX")
[ "$n" = 1 ] || { echo "ogrinfo -spat found $n features, expected 1"; exit 1; }

# Median milliseconds of 5 runs of the command given as arguments.
median_ms() {
  if command -v hyperfine >/dev/null; then
    hyperfine --shell=bash --runs 5 --warmup 1 --export-json "$WORK/hf.json" "$(printf '%q ' "$@")" >/dev/null 2>&1
    python3 -c "import json;print(json.load(open('$WORK/hf.json'))['results'][0]['median']*1000)"
    return
  fi
  local times=() t0 t1
  "$@" >/dev/null  # warm the file cache, as our runs have it
  for _ in 1 2 3 4 5; do
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | awk '{printf "%.1f\n", $1 / 1000}'
}
OGR_WHERE=$(median_ms ogrinfo -ro "$SHP" "$LAYER" -where "$WHERE")
OGR_SPAT=$(median_ms ogrinfo -ro "$SHP" "$LAYER" -spat "$XMIN" "$YMIN" "$XMAX" "$YMAX")

python3 - "$WORK/ours.json" "$OGR_WHERE" "$OGR_SPAT" "$ID" "$X" "$Y" <<'PY'
import json, sys
path, ogr_where, ogr_spat, pid, x, y = sys.argv[1:]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
ms = {}
for b in json.load(open(path))["benchmarks"]:
    ms[b["name"].split("/")[0]] = b["real_time"] * scale[b["time_unit"]]
o = ms["BM_Open"]
print(f"100,000 patches; 图斑编号 = '{pid}'; point {x} {y}")
print(f"{'':34}{'ours':>14}{'ogrinfo (whole run)':>24}")
print(f"{'open + load records':34}{o:11.1f} ms")
rows = [("id", "BM_SearchExpression", float(ogr_where), "-where"),
        ("point", "BM_SearchByDistance", float(ogr_spat), "-spat")]
for label, name, ogr, flag in rows:
    first, again = ms[name + "First"], ms[name + "Repeated"]
    print(f"{'search by ' + label + ', first':34}{first:11.3f} ms")
    print(f"{'search by ' + label + ', repeated':34}{again:11.4f} ms")
    print(f"{'open + first search by ' + label:34}{o + first:11.1f} ms{ogr:15.1f} ms  ({flag})")
PY

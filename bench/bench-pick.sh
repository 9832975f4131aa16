#!/usr/bin/env bash
# A pick on the main map (tool 选择, a click on a patch's centre at about
# 1:10,000, which also selects its household's node), as bench_register's
# BM_Pick times it, on the county of 10,000 households (about 20,000
# patches) and on that of 50,000 (100,000 patches), both made once by
# tools/mkcounty and kept under $DATA. There is no peer: the figure is set
# beside its bound, 0.3 ms a pick, and the growth from the small county to
# the big one shows whether the pick is flat with the county's size.
# The first pick after the project is opened again (BM_FirstPick, its trees
# painted) is set beside its bound of 5 ms: with the map drawn at the
# opened extent first or not, and with the layers opened from what an
# earlier open kept of them or as after their files changed.
# Run time: a few seconds a county once they exist (making them takes
# several minutes each, once).
# Usage: bench/bench-pick.sh [build folder]   (default: build; ROUNDS=3,
#        CPU=2: the core both runs are pinned to, "" for none)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
SEED=${SEED:-20240601}
ROUNDS=${ROUNDS:-3}
CPU=${CPU-2}
export QT_QPA_PLATFORM=offscreen
for exe in tools/mkcounty bench/bench_register; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first (scripts/build --target $(basename $exe))"; exit 1; }
done
mkdir -p "$DATA"
PIN=()
[ -z "$CPU" ] || PIN=(taskset -c "$CPU")

declare -A US FIRST
for n in 10000 50000; do
  county=$DATA/county-$n-$SEED
  if [ ! -f "$county/林权.fpd" ]; then
    echo "== making the county of $n households" >&2
    "$BUILD/tools/mkcounty" "$county" --households "$n" --seed "$SEED" >/dev/null 2>&1
  fi
done
# Alternated rounds, the median of each county's rounds.
for round in $(seq "$ROUNDS"); do
  for n in 10000 50000; do
    out=$("${PIN[@]}" "$BUILD/bench/bench_register" "$DATA/county-$n-$SEED" \
           --benchmark_filter='^BM_Pick/|^BM_FirstPick/' --benchmark_format=json 2>/dev/null |
         python3 -c 'import json,sys
for b in json.load(sys.stdin)["benchmarks"]:
    us = b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]]
    print(b["name"].split("/iterations")[0].replace("BM_FirstPick/", "").replace("BM_Pick", "pick") + "=" + str(us))')
    US[$n]="${US[$n]:-} $(grep '^pick=' <<<"$out" | cut -d= -f2)"
    FIRST[$n]="${FIRST[$n]:-} $(grep -v '^pick=' <<<"$out" | tr '\n' ' ')"
  done
done
echo "load: $(uptime | sed 's/.*load average: //')"
python3 - "${US[10000]}" "${US[50000]}" "${FIRST[10000]}" "${FIRST[50000]}" <<'PY'
import collections, statistics, sys
small, big = (statistics.median(map(float, a.split())) for a in sys.argv[1:3])
bound = 300.0
print(f"{'pick on the main map':34} {'µs':>9} {'bound':>9} {'ratio':>7}")
print(f"{'10,000 households (~20k patches)':34} {small:9.1f} {bound:9.1f} {small / bound:7.2f}")
print(f"{'50,000 households (100k patches)':34} {big:9.1f} {bound:9.1f} {big / bound:7.2f}")
print(f"{'  growth small -> big':34} {'x%.2f' % (big / small):>9}")
first = []
for a in sys.argv[3:]:
    runs = collections.defaultdict(list)
    for item in a.split():
        name, us = item.split("=")
        runs[name].append(float(us) / 1000)
    first.append({k: statistics.median(v) for k, v in runs.items()})
print(f"{'first pick after opening, ms':34} {'10,000':>9} {'50,000':>9} {'bound':>9} {'ratio':>7}")
names = {"drawn:1/kept:1": "map drawn, layers kept", "drawn:1/kept:0": "map drawn, files changed",
         "drawn:0/kept:1": "not drawn, layers kept", "drawn:0/kept:0": "not drawn, files changed"}
for key, label in names.items():
    s, b = first[0].get(key), first[1].get(key)
    if s is None or b is None:
        continue
    print(f"{'  ' + label:34} {s:9.2f} {b:9.2f} {5.0:9.1f} {b / 5.0:7.2f}")
PY

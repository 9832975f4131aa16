#!/usr/bin/env bash
# The register on synthetic counties of 1,000, 10,000 and 50,000 households
# (made once by tools/mkcounty through the program's own code, kept under
# $DATA): the project opened until the clerk's trees are filled, each tree,
# the household tree's rows read, a search by 图斑编号, a pick, the regroup of
# every household and the peak memory (bench_register), beside the peers
# that do the same work in the same run:
#   the household tree's rows   the sqlite3 shell, the same query on the same
#                               file (best of 5, output to /dev/null)
#   the project layer drawn     QGIS (bench-render.sh on the county's 林区.shp,
#                               1-px outlines, full extent and 1:10,000)
# Ratios are our time / the peer's time.
# Usage: bench/bench-register.sh [build folder]   (default: build)
#   SIZES="1000 10000 50000" the counties, SEED=20240601, DRAW=0 skips QGIS.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
SIZES=${SIZES:-1000 10000 50000}
SEED=${SEED:-20240601}
DRAW=${DRAW:-1}
export QT_QPA_PLATFORM=offscreen
for exe in tools/mkcounty bench/bench_register; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first (scripts/build --target $(basename $exe))"; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "sqlite3 missing: apt-get install sqlite3"; exit 1; }
mkdir -p "$DATA"

for n in $SIZES; do
  county=$DATA/county-$n-$SEED
  if [ ! -f "$county/林权.fpd" ]; then
    echo "== making the county of $n households"
    "$BUILD/tools/mkcounty" "$county" --households "$n" --seed "$SEED" 2>/dev/null
  fi
  echo "== $n households: ours"
  ours=$("$BUILD/bench/bench_register" "$county" --benchmark_format=json 2>/dev/null)
  echo "== $n households: the sqlite3 shell"
  shell=$(for i in 1 2 3 4 5; do
    printf '.output /dev/null\n.timer on\n%s\n' \
      "select 嘎查村编号,单位或个人,编号 from 林户 where 嘎查村编号 like '990101%' order by 嘎查村编号,单位或个人,编号;" |
      sqlite3 "$county/林权.fpd" 2>&1 | sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p'
  done | sort -n | head -1)
  /usr/bin/python3 - "$n" "$shell" <<PY
import json, sys
n, shell = sys.argv[1], float(sys.argv[2]) * 1000
d = json.loads('''$ours''')
print(f"{'households ' + n:34s} {'ours':>10s} {'peer':>10s} {'ratio':>6s}")
for b in d["benchmarks"]:
    ms = b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
    name = b["name"].replace("/iterations:", " x").replace("/real_time", "")
    extra = "  ".join(f"{k}={v:.0f}" for k, v in b.items() if k in ("nodes", "rows", "peak_rss_mb", "households"))
    if b["name"].startswith("BM_ReadHouseholdRows"):
        print(f"{name:34s} {ms:10.2f} {shell:10.2f} {ms / shell:6.2f}  sqlite3 shell  {extra}")
    else:
        print(f"{name:34s} {ms:10.2f} {'':>10s} {'':>6s}  {extra}")
PY
  if [ "$DRAW" = 1 ]; then
    echo "== $n households: the project layer drawn, ours and QGIS"
    SHP=$county/林区.shp STYLES=thin ROUNDS=${ROUNDS:-1} bash "$ROOT/bench/bench-render.sh" "$BUILD" |
      sed -n '/our time/,$p' | grep -v ' nan '
  fi
done

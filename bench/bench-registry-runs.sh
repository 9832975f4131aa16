#!/usr/bin/env bash
# The register's maintenance runs on the synthetic county of 50,000
# households (100,000 patches, made once by tools/mkcounty under $DATA, the
# same county as bench-register.sh): 关联字段, 属性同步, 设置小班面积 and
# 设置小班四至 (bench_registry_runs), on a scratch copy since the runs change
# it. The peer of the attribute sync is ogr2ogr writing the polygon layer
# anew with the same fields from the same rows: the view materialised into
# a table, joined to the layer in the SQLite dialect (-dialect SQLite -sql
# "SELECT … FROM 林区 l LEFT JOIN 'view.sqlite'.林相 v ON v.图斑编号 = l.图斑编号").
# Usage: bench/bench-registry-runs.sh [build folder]   ROUNDS=3, SEED=20240601
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
SEED=${SEED:-20240601}
export QT_QPA_PLATFORM=offscreen
for exe in tools/mkcounty bench/bench_registry_runs; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first (scripts/build --target $(basename $exe))"; exit 1; }
done
command -v ogr2ogr >/dev/null || { echo "ogr2ogr missing: apt-get install gdal-bin"; exit 1; }
county=$DATA/county-50000-$SEED
if [ ! -f "$county/林权.fpd" ]; then
  mkdir -p "$DATA"
  "$BUILD/tools/mkcounty" "$county" --households 50000 --seed "$SEED" 2>/dev/null
fi
scratch=$(mktemp -d /tmp/registry-runs.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp -r "$county/." "$scratch/"
echo "load: $(uptime)"
"$BUILD/bench/bench_registry_runs" "$scratch" "${ROUNDS:-3}"
echo "load: $(uptime)"

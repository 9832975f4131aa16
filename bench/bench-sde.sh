#!/usr/bin/env bash
# The 100,000-patch county added from PostGIS and drawn at full extent:
# ours (bench_sde: the spatial-database opener MoOpenSDE connects, adds the
# table to a map, the layer is drawn into a 1920x1080 image) against QGIS'
# PostGIS provider on the same table (bench/sde_qgis.py: a new layer, drawn
# by the sequential job with antialiasing off and its rendering
# simplification on; its connection pool, its default, kept across
# repetitions). Same style on both sides: fill 181,217,156, 1-pixel outline
# 60,110,40. Every repetition reads the table from the server again.
#
# The county (../shared/bench/make-county.sh) is loaded into the private
# PostgreSQL server of ./test.sh (scripts/pgserver, in <build>/pgserver) by
# ogr2ogr once, as table bench_county100k (multipolygons, GIST index, the
# ogr2ogr defaults). The two sides run in alternated rounds (ours, QGIS,
# ours, QGIS, ...); each side's figure is the median of all its
# repetitions' totals (add + draw), the ratio ours / QGIS. Only the totals
# compare: ours reads the table while adding it, QGIS while drawing.
#
# The peer comes from Debian (python3-qgis, qgis-providers) and is
# installed here when missing, for this benchmark only.
# Usage: bench/bench-sde.sh [build folder]   (default: build)
#   ROUNDS=3, REPS=3 repetitions a round and side; KEEP=1 keeps the table.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_sde
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
export DATA=${DATA:-/tmp/tarvokin-peers/county}
ROUNDS=${ROUNDS:-3}
REPS=${REPS:-3}
TABLE=bench_county100k
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_sde first ($BENCH)"; exit 1; }
[ -f "$DATA/plain/county100k.shp" ] || CHECK=0 bash "$SHARED/make-county.sh"
if ! /usr/bin/python3 -c 'import qgis.core' 2>/dev/null; then
  echo "installing the peer: python3-qgis qgis-providers"
  SUDO=
  [ "$(id -u)" = 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    python3-qgis qgis-providers
fi

"$ROOT/scripts/pgserver" start "$BUILD/pgserver" >/dev/null
# shellcheck disable=SC1091
source "$BUILD/pgserver/env"
export TARVOKIN_TEST_PG_HOST TARVOKIN_TEST_PG_PORT TARVOKIN_TEST_PG_DB TARVOKIN_TEST_PG_USER \
  TARVOKIN_TEST_PG_PASSWORD
# The password reaches psql and ogr2ogr through their environment only.
export PGPASSWORD=$TARVOKIN_TEST_PG_PASSWORD
PG="PG:host=$TARVOKIN_TEST_PG_HOST port=$TARVOKIN_TEST_PG_PORT dbname=$TARVOKIN_TEST_PG_DB user=$TARVOKIN_TEST_PG_USER"
count=$(psql -X -qtA -h "$TARVOKIN_TEST_PG_HOST" -p "$TARVOKIN_TEST_PG_PORT" \
  -U "$TARVOKIN_TEST_PG_USER" -d "$TARVOKIN_TEST_PG_DB" \
  -c "SELECT count(*) FROM $TABLE" 2>/dev/null || true)
if [ "$count" != 100000 ]; then
  echo "loading the county into PostGIS ($TABLE) ..."
  ogr2ogr -f PostgreSQL "$PG" "$DATA/plain/county100k.shp" -nln "$TABLE" -overwrite \
    -nlt PROMOTE_TO_MULTI -lco GEOMETRY_NAME=geom
  psql -X -q -h "$TARVOKIN_TEST_PG_HOST" -p "$TARVOKIN_TEST_PG_PORT" \
    -U "$TARVOKIN_TEST_PG_USER" -d "$TARVOKIN_TEST_PG_DB" -c "VACUUM ANALYZE $TABLE"
fi

LINES=$(mktemp)
# The table leaves the test database again unless KEEP=1 (the next run then
# skips the load).
cleanup() {
  rm -f "$LINES"
  if [ "${KEEP:-0}" != 1 ]; then
    psql -X -q -h "$TARVOKIN_TEST_PG_HOST" -p "$TARVOKIN_TEST_PG_PORT" \
      -U "$TARVOKIN_TEST_PG_USER" -d "$TARVOKIN_TEST_PG_DB" -c "DROP TABLE IF EXISTS $TABLE" || true
  fi
}
trap cleanup EXIT
for ((r = 1; r <= ROUNDS; r++)); do
  echo "== round $r of $ROUNDS, load:$(uptime | sed 's/.*load average://')"
  "$BENCH" "$TABLE" "$REPS" 2>/dev/null | tee -a "$LINES"
  /usr/bin/python3 "$ROOT/bench/sde_qgis.py" "$TABLE" "$REPS" 2>/dev/null | tee -a "$LINES"
done

echo "== $TABLE from PostGIS, added and drawn at full extent (1920x1080), medians of"
echo "   $ROUNDS alternated rounds x $REPS; load at the end:$(uptime | sed 's/.*load average://')"
/usr/bin/python3 - "$LINES" <<'PY'
import statistics, sys
runs = {"ours": [], "qgis": []}
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) == 5 and f[0] in runs:
        runs[f[0]].append([float(x) for x in f[1:4]] + [int(f[4])])
med = {k: [statistics.median(r[i] for r in v) for i in range(3)] for k, v in runs.items() if v}
print(f"{'':24s}{'add ms':>10s}{'draw ms':>10s}{'total ms':>10s}  records")
for k, name in (("ours", "ours (MoOpenSDE)"), ("qgis", "QGIS postgres provider")):
    if k in med:
        print(f"{name:24s}{med[k][0]:10.1f}{med[k][1]:10.1f}{med[k][2]:10.1f}  {runs[k][0][3]}")
if "ours" in med and "qgis" in med:
    print(f"ratio ours / QGIS (total): {med['ours'][2] / med['qgis'][2]:.2f}   (goal <= 1.5)")
PY

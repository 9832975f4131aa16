#!/usr/bin/env bash
# Redraw of the 100,000-patch county into a 1920x1080 image at full extent
# and at 1:10,000: bench_render beside QGIS and Mapnik drawing the same
# layer in the same run (../shared/bench/bench-render.sh). Prints our
# medians, the peers' table, and our time against the fastest QGIS setup.
#
# The peers come from Debian (python3-qgis, qgis-providers, python3-mapnik)
# and are installed here when missing, for this benchmark only.
# Usage: bench/bench-render.sh [build folder]   (default: build; REPS=7 frames)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_render
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
export DATA=${DATA:-/tmp/tarvokin-peers/county}
export OUT=${OUT:-/tmp/tarvokin-peers/results}
export REPS=${REPS:-7}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_render first ($BENCH)"; exit 1; }
[ -f "$DATA/indexed/county100k.shp" ] || CHECK=0 bash "$SHARED/make-county.sh"
if ! /usr/bin/python3 -c 'import qgis.core, mapnik' 2>/dev/null; then
  echo "installing the peers: python3-qgis qgis-providers python3-mapnik"
  SUDO=
  [ "$(id -u)" = 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    python3-qgis qgis-providers python3-mapnik
fi
mkdir -p "$OUT"

echo "== Tarvokin (bench_render)"
"$BENCH" "$DATA/plain/county100k.shp" "$REPS" | tee "$OUT/r-tarvokin-county100k.txt"

echo "== QGIS and Mapnik"
bash "$SHARED/bench-render.sh"

echo "== against the fastest QGIS setup of this run"
/usr/bin/python3 - "$OUT/r-tarvokin-county100k.txt" "$OUT"/r-qgis-*-county100k.json <<'PY'
import json, re, sys
ours = {}
for line in open(sys.argv[1], encoding="utf-8"):
    m = re.match(r"(full extent|1:10,000)\s+first .* median\s+([\d.]+) ms", line)
    if m:
        ours["full" if m.group(1) == "full extent" else "1to10k"] = float(m.group(2))
best = {}
for path in sys.argv[2:]:
    for src, r in json.load(open(path)).items():
        if not isinstance(r, dict):
            continue
        for key, v in r.items():
            if isinstance(v, dict) and "draw" in v:
                view = key.split("/")[-1]
                ms = v["draw"]["median_ms"]
                if view not in best or ms < best[view][0]:
                    best[view] = (ms, f"{src} {key}")
for view, label in (("full", "full extent"), ("1to10k", "1:10,000")):
    if view in ours and view in best:
        q, how = best[view]
        print(f"{label:12s} ours {ours[view]:8.1f} ms   QGIS {q:8.1f} ms ({how})   ours/QGIS {ours[view] / q:.2f}")
PY

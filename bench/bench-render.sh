#!/usr/bin/env bash
# Redraw of the 100,000-patch county into a 1920x1080 image, ours
# (bench_render) against QGIS (bench/render_qgis.py) in the same run:
#   1-px outlines                     QGIS antialiasing off, and on beside it
#   the default symbol's 4-px mitred  QGIS the same 4-pixel mitred outline,
#     outline                         antialiasing off and on
#   labelled (图斑编号, 10 pt)          QGIS' label engine on the same field and
#                                     font size (settings in render_qgis.py)
# at full extent and at 1:10,000. The two sides run in alternated rounds
# (ours, QGIS, ours, QGIS, ...); each side's figure is the median of its
# rounds (ours: each round's median frame; QGIS: each round's fastest job,
# sequential or parallel, for each antialiasing setting), and the ratio is
# our time / QGIS' time. ../shared/bench/bench-render.sh draws the same layer
# with Mapnik and QGIS' other providers.
#
# The peers come from Debian (python3-qgis, qgis-providers) and are
# installed here when missing, for this benchmark only.
# Usage: bench/bench-render.sh [build folder]   (default: build)
#   SHP=<layer> another layer (default: the shared 100k county), STYLES=thin,wide
#   a subset of the styles; ROUNDS=3 rounds, REPS=5 frames a view a round; a QGIS labelled frame at
#   full extent takes a minute or more, a round about five minutes.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_render
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
export DATA=${DATA:-/tmp/tarvokin-peers/county}
OUT=${OUT:-/tmp/tarvokin-peers/results}
ROUNDS=${ROUNDS:-3}
REPS=${REPS:-5}
export QT_QPA_PLATFORM=offscreen
SHP=${SHP:-$DATA/plain/county100k.shp}
STYLES=${STYLES:-thin,wide,labelled}
[ -x "$BENCH" ] || { echo "build bench_render first ($BENCH)"; exit 1; }
[ -f "$SHP" ] || CHECK=0 bash "$SHARED/make-county.sh"
if ! /usr/bin/python3 -c 'import qgis.core' 2>/dev/null; then
  echo "installing the peer: python3-qgis qgis-providers"
  SUDO=
  [ "$(id -u)" = 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    python3-qgis qgis-providers
fi
mkdir -p "$OUT"
OURS=$OUT/r-render-ours.txt
PEER=$OUT/r-render-qgis.jsonl
: >"$OURS"
: >"$PEER"
for ((r = 1; r <= ROUNDS; r++)); do
  echo "== round $r of $ROUNDS: ours"
  "$BENCH" "$SHP" "$REPS" "$STYLES" 2>/dev/null | tee -a "$OURS" | grep -E "ms" || true
  echo "== round $r of $ROUNDS: QGIS"
  /usr/bin/python3 "$ROOT/bench/render_qgis.py" "$SHP" "$REPS" "$STYLES" \
    2>/dev/null | tee -a "$PEER" | cut -c1-110
done

echo "== our time / QGIS' time, medians of $ROUNDS alternated rounds"
/usr/bin/python3 - "$OURS" "$PEER" <<'PY'
import json, re, statistics, sys
rows = {"thin": "1-px outlines", "wide": "4-px mitred outline", "labelled": "labelled"}
names = {"": "thin", ", 4-px outline": "wide", ", labelled": "labelled"}
ours = {}
for line in open(sys.argv[1], encoding="utf-8"):
    m = re.match(r"(full extent|1:10,000)(, 4-px outline|, labelled)?\s+first .* median\s+([\d.]+) ms", line)
    if m:
        key = (names[m.group(2) or ""], "full" if m.group(1) == "full extent" else "1to10k")
        ours.setdefault(key, []).append(float(m.group(3)))
# QGIS: per round (a run of the script is one round) the fastest job.
rounds, seen = [], set()
for line in open(sys.argv[2], encoding="utf-8"):
    if not line.startswith("{"):
        continue
    d = json.loads(line)
    key = (d["row"], d["view"], d["aa"], d["job"])
    if key in seen or not rounds:
        rounds.append({})
        seen = set()
    seen.add(key)
    ms = statistics.median(d["ms"])
    k = (d["row"], d["view"], d["aa"])
    rounds[-1][k] = min(ms, rounds[-1].get(k, ms))
peer = {}
for r in rounds:
    for k, ms in r.items():
        peer.setdefault(k, []).append(ms)
med = lambda v: statistics.median(v) if v else None
print("labels: field 图斑编号, DejaVu Sans 10 pt; QGIS over the centroid, greedy search, no obstacles")
print(f"{'row':22s} {'view':8s} {'ours ms':>9s} {'QGIS aa off':>12s} {'ratio':>6s} {'QGIS aa on':>11s} {'ratio':>6s}")
for row, label in rows.items():
    for view in ("full", "1to10k"):
        o = med(ours.get((row, view), []))
        cells = []
        for aa in ("off", "on"):
            q = med(peer.get((row, view, aa), []))
            cells.append(f"{q:12.1f} {o / q:6.2f}" if q and o else f"{'-':>12s} {'-':>6s}")
        print(f"{label:22s} {view:8s} {o if o else float('nan'):9.1f} {cells[0]} {cells[1][1:]}")
PY

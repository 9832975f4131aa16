#!/usr/bin/env bash
# Redraw of the synthetic counties (10,000 and 100,000 patches) into a
# 1920x1080 image, ours (bench_render) against QGIS (bench/render_qgis.py)
# in the same run, on one core and on all cores:
#   1-px outlines                     QGIS antialiasing off, and on beside it
#   the default symbol's 4-px mitred  QGIS the same 4-pixel mitred outline,
#     outline                         antialiasing off and on
#   labelled (图斑编号, 10 pt)          QGIS' label engine on the same field and
#                                     font size (settings in render_qgis.py)
#   graduated: 10 classes of 面积      QGIS' graduated renderer on the same
#                                     classes and colours
#   unique100: 100 values of 小班号     QGIS' categorized renderer on the same
#                                     values and colours
#     (both with black 1-px outlines; beside QGIS, a second table sets them
#     against our plain redraw, the 1-px row, which ours then always draws)
# at full extent and at 1:10,000.
#   writer on / off: ours twice in each round, with the scanline writer
#              (plain areas written straight into the image) and without it
#              (TARVOKIN_DIRECT_WRITE=0: everything through QPainter), so
#              that the writer's worth is printed beside it.
#   one core:  both programs under `taskset -c $CORE`; ours draws on one
#              thread (BANDS=1), QGIS runs its sequential job.
#   all cores: ours in bands on every processor; QGIS' fastest of its
#              sequential and parallel jobs (the parallel job draws layers
#              side by side, so with one layer it is QGIS' best either way).
# QGIS at its best fair setting: features in a memory layer with a spatial
# index, its simplification on, labels as text (render_qgis.py). The
# sides run in alternated rounds (ours on, ours off, QGIS, ...); each side's
# figure is the median of its rounds (ours: each round's median frame;
# QGIS: each round's fastest job for each antialiasing setting), and the
# ratios are our time (writer on) / the writer off and / QGIS' time; the
# goals beside them: writer on / QGIS (antialiasing off) at most 0.5 on one
# core and 0.25 on all cores. The machine's load (uptime) is printed
# before each round and beside the table. ../shared/bench/bench-render.sh
# draws the same layer with Mapnik and QGIS' other providers.
#
# The peers come from Debian (python3-qgis, qgis-providers) and are
# installed here when missing, for this benchmark only.
# Usage: bench/bench-render.sh [build folder]   (default: build)
#   QUICK=1        1-px and 4-px rows only, no labels, QGIS antialiasing off,
#                  ROUNDS=2, REPS=3: about 6 minutes at a load of 25 on 8
#                  cores, less on a quiet machine
#   SIZES=county10k,county100k  the layers of $DATA/plain (or SHP=<layer>)
#   STYLES=thin,wide,labelled   a subset of the rows (also graduated,
#                  unique100: e.g. QUICK=1 STYLES=graduated,unique100)
#   ROUNDS=3, REPS=5 frames a view a round; CORE=<n> the core of the one-core
#   runs (default: the last); AA=off,on QGIS' antialiasing settings;
#   WRITER=on,off ours with the writer on and off (WRITER=on: on only).
#   The full run (three rounds, labels, both antialiasing settings) takes
#   about half an hour: a QGIS labelled frame of the 100k county at full
#   extent takes a minute or more.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_render
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
export DATA=${DATA:-/tmp/tarvokin-peers/county}
OUT=${OUT:-/tmp/tarvokin-peers/results}
if [ "${QUICK:-0}" = 1 ]; then
  : "${ROUNDS:=2}" "${REPS:=3}" "${STYLES:=thin,wide}" "${AA:=off}"
fi
ROUNDS=${ROUNDS:-3}
REPS=${REPS:-5}
STYLES=${STYLES:-thin,wide,labelled}
# The thematic rows are set against our plain redraw.
OURS_STYLES=$STYLES
if [[ ,$STYLES, =~ ,(graduated|unique100), && ! ,$STYLES, =~ ,thin, ]]; then
  OURS_STYLES=thin,$STYLES
fi
export AA=${AA:-off,on}
IFS=, read -r -a WRITERS <<<"${WRITER:-on,off}"
CORE=${CORE:-$(($(nproc) - 1))}
export QT_QPA_PLATFORM=offscreen
if [ -n "${SHP:-}" ]; then
  LAYERS=("$SHP")
else
  IFS=, read -r -a names <<<"${SIZES:-county10k,county100k}"
  LAYERS=()
  for n in "${names[@]}"; do LAYERS+=("$DATA/plain/$n.shp"); done
fi
[ -x "$BENCH" ] || { echo "build bench_render first ($BENCH)"; exit 1; }
for shp in "${LAYERS[@]}"; do
  [ -f "$shp" ] || CHECK=0 bash "$SHARED/make-county.sh"
done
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

# ours <layer> <mode> <writer>: one run of bench_render, its lines tagged.
ours() {
  local tag="$(basename "$1" .shp) $2 $3 |" direct=1
  [ "$3" = off ] && direct=0
  if [ "$2" = one ]; then
    TARVOKIN_DIRECT_WRITE=$direct BANDS=1 taskset -c "$CORE" "$BENCH" "$1" "$REPS" "$OURS_STYLES" 2>/dev/null
  else
    TARVOKIN_DIRECT_WRITE=$direct "$BENCH" "$1" "$REPS" "$OURS_STYLES" 2>/dev/null
  fi | sed "s/^/$tag /" | tee -a "$OURS" | grep -E "ms" || true
}
# QGIS' lines as they come, shortened to one line a configuration.
SHOW_QGIS=$(
  cat <<'PY'
import json, statistics, sys
for line in sys.stdin:
    if line.startswith("{"):
        d = json.loads(line)
        print(f"{d['size']} {d['mode']} | {d['row']:8s} {d['view']:6s} aa {d['aa']:3s} {d['job']:10s} "
              f"first {d['first_ms']:8.1f} ms   median {statistics.median(d['ms']):8.1f} ms")
PY
)
# qgis <layer> <mode>: one run of render_qgis.py, each object tagged.
qgis() {
  local size
  size=$(basename "$1" .shp)
  if [ "$2" = one ]; then
    taskset -c "$CORE" /usr/bin/python3 "$ROOT/bench/render_qgis.py" "$1" "$REPS" "$STYLES" sequential
  else
    /usr/bin/python3 "$ROOT/bench/render_qgis.py" "$1" "$REPS" "$STYLES" sequential,parallel
  fi 2>/dev/null | sed "s/^{/{\"size\": \"$size\", \"mode\": \"$2\", /" | tee -a "$PEER" |
    /usr/bin/python3 -uc "$SHOW_QGIS"
}

for ((r = 1; r <= ROUNDS; r++)); do
  echo "== round $r of $ROUNDS, load:$(uptime | sed 's/.*load average://')"
  for shp in "${LAYERS[@]}"; do
    for mode in one all; do
      for writer in "${WRITERS[@]}"; do
        echo "-- ours, writer $writer, $(basename "$shp" .shp), $mode"
        ours "$shp" $mode "$writer"
      done
      echo "-- QGIS, $(basename "$shp" .shp), $mode"
      qgis "$shp" $mode
    done
  done
done

echo "== our time / QGIS' time, medians of $ROUNDS alternated rounds; one core: core $CORE"
echo "   load at the end:$(uptime | sed 's/.*load average://')"
/usr/bin/python3 - "$OURS" "$PEER" <<'PY'
import json, re, statistics, sys
rows = {"thin": "1-px outlines", "wide": "4-px mitred outline", "labelled": "labelled",
        "graduated": "graduated, 10", "unique100": "unique values, 100"}
names = {"": "thin", ", 4-px outline": "wide", ", labelled": "labelled", ", graduated": "graduated",
         ", unique100": "unique100"}
ours, off = {}, {}
for line in open(sys.argv[1], encoding="utf-8"):
    m = re.match(r"(\S+) (one|all) (on|off) \| (full extent|1:10,000)(, 4-px outline|, labelled|, graduated|, unique100)?"
                 r"\s+first .* median\s+([\d.]+) ms", line)
    if m:
        key = (m.group(1), m.group(2), names[m.group(5) or ""],
               "full" if m.group(4) == "full extent" else "1to10k")
        (ours if m.group(3) == "on" else off).setdefault(key, []).append(float(m.group(6)))
# QGIS: per round (a run of the script is one round) the fastest job.
rounds, seen = [], set()
for line in open(sys.argv[2], encoding="utf-8"):
    if not line.startswith("{"):
        continue
    d = json.loads(line)
    key = (d["size"], d["mode"], d["row"], d["view"], d["aa"], d["job"])
    if key in seen or not rounds:
        rounds.append({})
        seen = set()
    seen.add(key)
    ms = statistics.median(d["ms"])
    k = (d["size"], d["mode"], d["row"], d["view"], d["aa"])
    rounds[-1][k] = min(ms, rounds[-1].get(k, ms))
peer = {}
for r in rounds:
    for k, ms in r.items():
        peer.setdefault(k, []).append(ms)
med = lambda v: statistics.median(v) if v else None
sizes = sorted({k[0] for k in ours} | {k[0] for k in peer}, key=lambda s: (len(s), s))
print("labels: field 图斑编号, DejaVu Sans 10 pt; QGIS over the centroid, greedy search, no obstacles")
print("on: ours, the writer on; off: the writer off (everything through QPainter); QGIS: antialiasing off;"
      " goals: on/QGIS <= 0.5 on one core, <= 0.25 on all cores")
print(f"{'layer':11s} {'row':20s} {'view':7s} | {'one core: on':>12s} {'off':>8s} {'QGIS':>8s} {'on/off':>6s} {'on/QGIS':>7s}"
      f" | {'all cores: on':>13s} {'off':>8s} {'QGIS':>8s} {'on/off':>6s} {'on/QGIS':>7s} | {'on / aa on: one':>15s} {'all':>5s}")
def fig(v, w=8):
    return f"{v:{w}.1f}" if v else f"{'-':>{w}s}"
def ratio(a, b, w=6):
    return f"{a / b:{w}.2f}" if a and b else f"{'-':>{w}s}"
def cell(o, f, q, w):
    return f"{fig(o, w)} {fig(f)} {fig(q)} {ratio(o, f)} {ratio(o, q, 7)}"
for size in sizes:
    for row, label in rows.items():
        for view in ("full", "1to10k"):
            o1, oa = med(ours.get((size, "one", row, view), [])), med(ours.get((size, "all", row, view), []))
            f1, fa = med(off.get((size, "one", row, view), [])), med(off.get((size, "all", row, view), []))
            q1, qa = med(peer.get((size, "one", row, view, "off"), [])), med(peer.get((size, "all", row, view, "off"), []))
            if not (o1 or oa or q1 or qa):
                continue
            n1, na = med(peer.get((size, "one", row, view, "on"), [])), med(peer.get((size, "all", row, view, "on"), []))
            on = f"{o1 / n1:15.2f}" if o1 and n1 else f"{'-':>15s}"
            on += f" {oa / na:5.2f}" if oa and na else f" {'-':>5s}"
            print(f"{size:11s} {label:20s} {view:7s} | {cell(o1, f1, q1, 12)} | {cell(oa, fa, qa, 13)} |{on}")
# The thematic rows against our plain redraw (the 1-px row) and QGIS' same
# renderer, antialiasing off.
thematic = [r for r in ("graduated", "unique100") if any(k[2] == r for k in ours)]
if thematic:
    print()
    print("thematic maps: ours, our plain redraw (1-px row), QGIS' renderer (aa off); goal: "
          "ours/plain <= 1.2, ours/QGIS <= 0.5")
    print(f"{'layer':11s} {'row':20s} {'view':7s} | {'one core: ours':>14s} {'plain':>8s} {'/plain':>6s}"
          f" {'QGIS':>8s} {'/QGIS':>6s} | {'all cores: ours':>15s} {'plain':>8s} {'/plain':>6s}"
          f" {'QGIS':>8s} {'/QGIS':>6s}")
    for size in sizes:
        for row in thematic:
            for view in ("full", "1to10k"):
                cells = []
                for mode, w in (("one", 14), ("all", 15)):
                    o = med(ours.get((size, mode, row, view), []))
                    p = med(ours.get((size, mode, "thin", view), []))
                    q = med(peer.get((size, mode, row, view, "off"), []))
                    cells.append(f"{fig(o, w)} {fig(p)} {ratio(o, p)} {fig(q)} {ratio(o, q)}")
                print(f"{size:11s} {rows[row]:20s} {view:7s} | {cells[0]} | {cells[1]}")
PY

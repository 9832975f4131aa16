#!/usr/bin/env bash
# Peak memory of a process with the 100k county layer open, ours beside
# QGIS in the same run:
#   ours  bench_layer_search BM_OpenMemory: the layer opened as the program
#         opens it (DataConnection, GeoDataset, MapLayer), then every shape
#         read once (as a redraw at full extent reads them)
#   QGIS  python3-qgis: QgsVectorLayer with the ogr provider, its extent and
#         feature count read, then every feature iterated once with its
#         geometry
# Both read VmHWM (the peak resident set) of their own process before the
# layer (the baseline: the libraries and the application object), after
# opening it and after reading every shape, and print the growth over the
# baseline; also VmRSS at the end. Medians of ROUNDS rounds, ours and QGIS
# in turn, each a fresh process; ratios are ours / QGIS.
# Then the register's project (林区.shp of 100,000 patches) opened and its
# map drawn at the opened extent, the whole layer, into the map's 1000 x 700
# pixels:
#   ours  bench_register BM_DrawnMemory: the project opened as the program
#         opens it (trees, layers), then the map drawn
#   QGIS  the same 林区.shp with the ogr provider drawn at its full extent
#         into a 1000 x 700 image (sequential job, 1-px outlines)
# both as the peak of the whole process (VmHWM) before and after the draw.
# With a second build folder its bench_layer_search is measured too.
# Usage: bench/bench-layer-memory.sh [build folder [before build folder]]
#        (default: build; ROUNDS=5; LAYER=the plain 100k county;
#        PROJECT=the county of 50,000 households made by bench-pick.sh,
#        PROJECT= for none)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_layer_search
BEFORE=${2:+$2/bench/bench_layer_search}
DATA=${DATA:-/tmp/tarvokin-peers/county}
LAYER=${LAYER:-$DATA/plain/county100k.shp}
PROJECT=${PROJECT-/tmp/tarvokin-peers/register/county-50000-20240601}
REGISTER=$BUILD/bench/bench_register
BEFORE_REGISTER=${2:+$2/bench/bench_register}
# A before build without BM_DrawnMemory has no project column.
[ -z "$BEFORE_REGISTER" ] || "$BEFORE_REGISTER" --benchmark_list_tests 2>/dev/null |
  grep -q '^BM_DrawnMemory/' || BEFORE_REGISTER=
ROUNDS=${ROUNDS:-5}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_layer_search first ($BENCH)"; exit 1; }
[ -f "$LAYER" ] || { echo "no layer at $LAYER (../shared/bench/make-county.sh)"; exit 1; }
/usr/bin/python3 -c 'import qgis.core' 2>/dev/null ||
  { echo "QGIS missing: apt-get install python3-qgis qgis-providers"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
RESULTS=$WORK/results.txt
: >"$RESULTS"

# ours <binary> <column>: one process; prints "<column> <stage> <MiB>" lines.
ours() {
  # The target is given so that nothing is opened before the measurement.
  BENCH_LAYER=$LAYER BENCH_ID=- BENCH_POINT="0 0" "$1" --benchmark_filter='^BM_OpenMemory/' \
    --benchmark_format=json 2>/dev/null >"$WORK/ours.json"
  python3 - "$WORK/ours.json" "$2" >>"$RESULTS" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
if b.get("error_occurred"):
    sys.exit(b.get("error_message"))
for stage in ("baseline", "open", "read_all", "rss_after"):
    print(sys.argv[2], stage, b[stage + "_MiB"])
PY
}

qgis() {
  /usr/bin/python3 - "$LAYER" >>"$RESULTS" 2>/dev/null <<'PY'
import sys
from qgis.core import QgsApplication, QgsVectorLayer

def status(key):
    for line in open("/proc/self/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1]) / 1024.0

app = QgsApplication([], False)
app.initQgis()
base = status("VmHWM")
layer = QgsVectorLayer(sys.argv[1], "county", "ogr")
assert layer.isValid()
layer.extent()
layer.featureCount()
opened = status("VmHWM")
vertices = 0
for f in layer.getFeatures():
    vertices += f.geometry().constGet().nCoordinates()
read = status("VmHWM")
assert vertices > 0
print("qgis baseline", base)
print("qgis open", opened - base)
print("qgis read_all", read - base)
print("qgis rss_after", status("VmRSS") - base)
PY
}

# project <binary> <column>: one process opening the project and drawing it.
project() {
  "$1" "$PROJECT" --benchmark_filter='^BM_DrawnMemory/' --benchmark_format=json 2>/dev/null \
    >"$WORK/project.json"
  python3 - "$WORK/project.json" "$2" >>"$RESULTS" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
if b.get("error_occurred"):
    sys.exit(b.get("error_message"))
print(sys.argv[2], "project_base", b["baseline_MiB"])
print(sys.argv[2], "project_open", b["baseline_MiB"] + b["open_MiB"])
print(sys.argv[2], "project_drawn", b["baseline_MiB"] + b["drawn_MiB"])
PY
}

qgis_project() {
  /usr/bin/python3 - "$PROJECT/林区.shp" >>"$RESULTS" 2>/dev/null <<'PY'
import sys
from qgis.core import (QgsApplication, QgsVectorLayer, QgsMapSettings, QgsFillSymbol,
                       QgsSingleSymbolRenderer, QgsMapRendererSequentialJob)
from qgis.PyQt.QtCore import QSize

def status(key):
    for line in open("/proc/self/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1]) / 1024.0

QgsApplication.setPrefixPath("/usr", True)
app = QgsApplication([], False)
app.initQgis()
base = status("VmHWM")
layer = QgsVectorLayer(sys.argv[1], "林区", "ogr")
assert layer.isValid()
layer.setRenderer(QgsSingleSymbolRenderer(QgsFillSymbol.createSimple(
    {"color": "181,217,156,255", "outline_color": "60,110,40,255", "outline_width": "1",
     "outline_width_unit": "Pixel"})))
opened = status("VmHWM")
settings = QgsMapSettings()
settings.setOutputSize(QSize(1000, 700))
settings.setLayers([layer])
settings.setExtent(layer.extent())
job = QgsMapRendererSequentialJob(settings)
job.start()
job.waitForFinished()
assert not job.renderedImage().isNull()
print("qgis project_base", base)
print("qgis project_open", opened)
print("qgis project_drawn", status("VmHWM"))
PY
}

[ -z "$PROJECT" ] || [ -f "$PROJECT/林权.fpd" ] ||
  { echo "no project at $PROJECT (bench/bench-pick.sh makes it; PROJECT= for none)"; exit 1; }
[ -z "$PROJECT" ] || [ -x "$REGISTER" ] ||
  { echo "build bench_register first ($REGISTER)"; exit 1; }
for round in $(seq "$ROUNDS"); do
  echo "round $round of $ROUNDS" >&2
  ours "$BENCH" ours
  qgis
  [ -z "$BEFORE" ] || ours "$BEFORE" before
  if [ -n "$PROJECT" ]; then
    project "$REGISTER" ours
    qgis_project
    [ -z "$BEFORE_REGISTER" ] || project "$BEFORE_REGISTER" before
  fi
done
echo "load: $(uptime | sed 's/.*load average: //')"

python3 - "$RESULTS" "$LAYER" "$ROUNDS" <<'PY'
import collections, statistics, sys
path, layer, rounds = sys.argv[1:]
samples = collections.defaultdict(list)
for line in open(path):
    col, stage, mib = line.split()
    samples[(col, stage)].append(float(mib))
med = {k: statistics.median(v) for k, v in samples.items()}
cols = [c for c in ("before", "ours") if (c, "open") in med]
print(f"{layer}: peak resident memory (VmHWM), MiB, medians of {rounds} rounds;"
      " ratio = ours / QGIS")
print(f"{'':40}" + "".join(f"{c:>9}" for c in cols) + f"{'QGIS':>9}{'ratio':>7}")
rows = (("baseline (no layer)", "baseline", False),
        ("layer open, over the baseline", "open", False),
        ("every shape read once, over it", "read_all", False),
        ("resident at the end, over it", "rss_after", False),
        ("layer open, whole process", "open", True),
        ("every shape read once, whole process", "read_all", True))
for label, stage, whole in rows:
    def v(c):
        x = med[(c, stage)]
        return x + med[(c, "baseline")] if whole and stage != "baseline" else x
    out = f"{label:40}" + "".join(f"{v(c):9.1f}" for c in cols)
    q = v("qgis")
    out += f"{q:9.1f}{v('ours') / q:7.2f}" if q > 0 else f"{q:9.1f}"
    print(out)
if ("ours", "project_drawn") in med:
    print(f"{'project (林区.shp), whole process':40}")
    for label, stage in (("before the project", "project_base"), ("project open", "project_open"),
                         ("map drawn at full extent", "project_drawn")):
        out = f"{'  ' + label:40}" + "".join(
            f"{med[(c, stage)]:9.1f}" if (c, stage) in med else f"{'-':>9}" for c in cols)
        q = med[("qgis", stage)]
        print(out + f"{q:9.1f}{med[('ours', stage)] / q:7.2f}")
PY

#!/usr/bin/env bash
# The attribute table on the synthetic 100,000-patch county: opening the
# window, a sort by a text and by a number column, and the export of every
# row to a workbook beside python3-openpyxl's write-only mode writing the
# same rows (as text cells) in the same run, rounds alternated. Each figure
# is the median of ROUNDS fresh processes; the ratio is ours / openpyxl's.
# Usage: bench/bench-maptable.sh [build folder]   (ROUNDS=5)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_maptable
SHARED=${TARVOKIN_SHARED_BENCH:-$ROOT/../shared/bench}
DATA=${DATA:-/tmp/tarvokin-peers/county}
BIN=${BIN:-/tmp/tarvokin-peers/bin}
ROUNDS=${ROUNDS:-5}
# The Debian python, where python3-openpyxl installs.
PY=${PY:-/usr/bin/python3}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_maptable first ($BENCH)"; exit 1; }
"$PY" -c "import openpyxl" 2>/dev/null || { if [ "$(id -u)" = 0 ]; then apt-get install -y python3-openpyxl; else sudo apt-get install -y python3-openpyxl; fi; } >/dev/null
[ -f "$DATA/plain/county100k.shp" ] || CHECK=0 DATA=$DATA BIN=$BIN bash "$SHARED/make-county.sh"
LAYER=$DATA/plain/county100k.shp
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TARVOKIN_HOME=$WORK/home
mkdir -p "$TARVOKIN_HOME"

"$BENCH" rows "$LAYER" "$WORK/rows.tsv"
cat > "$WORK/peer.py" <<'PY'
import sys, time, tempfile, os
from openpyxl import Workbook
rows = [line.rstrip('\n').split('\t') for line in open(sys.argv[1], encoding='utf-8')]
out = os.path.join(tempfile.mkdtemp(), 'peer.xlsx')
t = time.perf_counter()
wb = Workbook(write_only=True)
ws = wb.create_sheet()
for r in rows:
    ws.append(r)
wb.save(out)
print('export %.4f' % (time.perf_counter() - t))
PY

declare -A runs
for ((i = 0; i < ROUNDS; i++)); do
  for what in open sort export; do
    while read -r name secs; do runs[$name]+="$secs "; done < <("$BENCH" $what "$LAYER" 2>/dev/null)
  done
  read -r _ secs < <("$PY" "$WORK/peer.py" "$WORK/rows.tsv")
  runs[openpyxl]+="$secs "
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)   rounds: $ROUNDS   rows: $(($(wc -l < "$WORK/rows.tsv") - 1))"
for name in table-open sort-text sort-number export openpyxl; do
  printf '%-12s %8.3f s\n' "$name" "$(echo "${runs[$name]}" | median)"
done
ours=$(echo "${runs[export]}" | median)
peer=$(echo "${runs[openpyxl]}" | median)
awk -v a="$ours" -v b="$peer" 'BEGIN {printf "export ratio ours/openpyxl: %.2f\n", a / b}'

#!/usr/bin/env bash
# The registers of the synthetic county of 50,000 households (about 100,000
# patches; made once by tools/mkcounty, kept under $DATA):
#   the registration ledger of every village of the county in one workbook,
#   ours (rows read from the project and written) beside python3-openpyxl
#   writing the same cells and styles (bench/peer_openpyxl_ledger.py; its
#   rows are read before its clock starts), in alternated rounds, best of
#   each, the ratio ours / peer and the peak memory of each;
#   the public-welfare work table refilled, and its workbook written whole
#   (about 8 million rows: 附表7-1 goes on over eight sheets), each in its
#   own process with its time and peak memory. No peer writes this
#   workbook.
# Usage: bench/bench-registers.sh [build folder]   (ROUNDS=3, SEED=20240601;
#   ONLY=ledger runs the ledger alone)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
SEED=${SEED:-20240601}
ROUNDS=${ROUNDS:-3}
ONLY=${ONLY:-}
OUT=${OUT:-$(mktemp -d)}
export QT_QPA_PLATFORM=offscreen
for exe in tools/mkcounty bench/bench_registers; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first (scripts/build --target $(basename $exe))"; exit 1; }
done
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "python3-openpyxl missing: apt-get install python3-openpyxl"; exit 1; }
county=$DATA/county-50000-$SEED
if [ ! -f "$county/林权.fpd" ]; then
  echo "== making the county of 50000 households"
  "$BUILD/tools/mkcounty" "$county" --households 50000 --seed "$SEED" 2>/dev/null
fi
# The refill writes the project: the benchmark works on a copy.
work=$OUT/county
rm -rf "$work" && cp -r "$county" "$work"
uptime
"$BUILD/bench/bench_registers" ledger "$work" "$OUT/ours.xlsx" "$OUT/rows.json" 2>/dev/null
ours=() peer=() oursPeak=() peerPeak=()
seconds() { sed -n 's/.* \([0-9.]*\) s,.*/\1/p' <<<"$1"; }
peak() { sed -n 's/.* peak \([0-9]*\) MB.*/\1/p' <<<"$1"; }
for i in $(seq "$ROUNDS"); do
  line=$("$BUILD/bench/bench_registers" ledger "$work" "$OUT/ours.xlsx" 2>/dev/null); echo "$line"
  ours+=("$(seconds "$line")") oursPeak+=("$(peak "$line")")
  line=$(/usr/bin/python3 "$ROOT/bench/peer_openpyxl_ledger.py" "$OUT/rows.json" "$OUT/peer.xlsx"); echo "$line"
  peer+=("$(seconds "$line")") peerPeak+=("$(peak "$line")")
done
best() { printf '%s\n' "$@" | sort -n | head -1; }
most() { printf '%s\n' "$@" | sort -n | tail -1; }
o=$(best "${ours[@]}") p=$(best "${peer[@]}")
echo "ledger best: ours $o s, openpyxl $p s, ratio $(/usr/bin/python3 -c "print(f'{$o/$p:.2f}')");" \
  "peak ours $(most "${oursPeak[@]}") MB, openpyxl $(most "${peerPeak[@]}") MB"
if [ "$ONLY" = ledger ]; then
  uptime
  rm -rf "$work" "$OUT/rows.json"
  exit 0
fi
"$BUILD/bench/bench_registers" refill "$work" 2>/dev/null
"$BUILD/bench/bench_registers" workbook "$work" "$OUT/welfare.xlsx" 2>/dev/null
ls -la "$OUT"/*.xlsx
uptime
rm -rf "$work" "$OUT/rows.json"

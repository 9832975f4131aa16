#!/usr/bin/env bash
# Reading 1,000 registration documents (contracts written by our docx layer)
# by the workbench's reader (bench_workbench_docs) and by python3-docx
# (bench/peer_docx_read.py, the Debian package, installed when missing), in
# alternated rounds in one run; prints both figures, their medians and the
# ratio ours/peer. Both read every file in one process, as the contract pass
# does; python3-docx has no settings to tune.
# Usage: bench/bench-workbench-docs.sh [build folder]   (ROUNDS=5, DOCS=1000)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
BENCH=$BUILD/bench/bench_workbench_docs
ROUNDS=${ROUNDS:-5}
DOCS=${DOCS:-1000}
OUT=${BENCH_OUT:-/tmp/tarvokin-workbench-docs}
export QT_QPA_PLATFORM=offscreen
[ -x "$BENCH" ] || { echo "build bench_workbench_docs first ($BENCH)"; exit 1; }
if ! /usr/bin/python3 -c 'import docx' 2>/dev/null; then
  apt-get install -y -o DPkg::Lock::Timeout=600 python3-docx >/dev/null
fi
if [ "$(ls "$OUT"/*.docx 2>/dev/null | wc -l)" -ne "$DOCS" ]; then
  rm -rf "$OUT"
  "$BENCH" make "$OUT" "$DOCS"
fi
ours=(); peer=()
for i in $(seq "$ROUNDS"); do
  o=$("$BENCH" read "$OUT"); p=$(/usr/bin/python3 "$ROOT/bench/peer_docx_read.py" "$OUT")
  echo "round $i  ours: $o   python3-docx: $p"
  ours+=("${o%% *}"); peer+=("${p%% *}")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mo=$(median "${ours[@]}"); mp=$(median "${peer[@]}")
echo "median ours ${mo} ms, python3-docx ${mp} ms, ratio ours/peer $(echo "scale=3; $mo / $mp" | bc)"

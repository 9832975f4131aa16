#!/usr/bin/env bash
# The attribute check and a batch "修改" of 10,000 patches on the synthetic
# county of 50,000 households and about 100,000 patches (made once by
# tools/mkcounty, kept under $DATA), beside the SQLite C API running the same
# statements (prepared; the updates in one transaction), rounds alternated
# (bench_checks). The county's database is copied first and the copy deleted
# afterwards, so that the county is never written.
# Usage: bench/bench-checks.sh [build folder]   (default: build)
#   HOUSEHOLDS=50000 SEED=20240601 ROUNDS=5
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/register}
HOUSEHOLDS=${HOUSEHOLDS:-50000}
SEED=${SEED:-20240601}
ROUNDS=${ROUNDS:-5}
export QT_QPA_PLATFORM=offscreen
for exe in tools/mkcounty bench/bench_checks; do
  [ -x "$BUILD/$exe" ] || { echo "build $exe first (scripts/build --target $(basename $exe))"; exit 1; }
done
# shellcheck source=bench/county.sh
source "$ROOT/bench/county.sh"
make_county
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$county/林权.fpd" "$work/林权.fpd"
echo "== load: $(uptime | sed 's/.*load average/load average/')"
"$BUILD/bench/bench_checks" "$work/林权.fpd" "$ROUNDS"

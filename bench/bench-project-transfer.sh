#!/usr/bin/env bash
# 导出工程 and 导入工程 of a township of about 12,000 patches (bench_project_transfer):
# a synthetic county of 17,000 households made by tools/mkcounty, whose
# second township's households are moved into the first (so that one
# township holds ~12,000 patches), exported as a project, deleted from a copy
# of the county as 删除 deletes it and imported back, beside SQLite's
# insert-select and OGR doing the same copies in the same run.
# Usage: bench/bench-project-transfer.sh [build folder]   (ROUNDS=3)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/project-transfer}
export QT_QPA_PLATFORM=offscreen
# The program folder of the build: its Model templates and settings.
export TARVOKIN_HOME=${TARVOKIN_HOME:-$BUILD/bin}
county=$DATA/county-17000
if [ ! -f "$county/林权.fpd" ]; then
  mkdir -p "$DATA"
  "$BUILD/tools/mkcounty" "$county" --households 17000 >/dev/null
  sqlite3 "$county/林权.fpd" \
    "update 林户 set 嘎查村编号='99010101'||substr(嘎查村编号,9) where 嘎查村编号 like '99010102%';"
fi
uptime
"$BUILD/bench/bench_project_transfer" "$county" "${ROUNDS:-3}"

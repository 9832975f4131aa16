#!/usr/bin/env bash
# The crash test of the project's unit of work on the 10,000-household demo
# county (made once by tools/mkcounty, kept under $DATA): each writer runs in
# tests/unit_crash_child, killed with SIGKILL at every point of its unit, on a
# fresh copy of the county; the copy is then recovered and checked:
#   PRAGMA integrity_check   the sqlite3 shell
#   the layers read          ogrinfo, every feature of 林区
#   the ids on both sides    图斑编号 of 林区 (ogrinfo) = 图斑.编号 of the 面 rows
#   the project opens        unit_crash_child check (recovery, the database
#                            check of the project opening, both layers opened)
# and no scratch folder of an export left beside it; the same for 导出工程 of
# a village over a copy of the county, killed inside the putting in place of
# its files; with the time of each writer's run and of the recovery.
# Usage: bench/bench-unit-crash.sh [build folder]   (default: build)
#   HOUSEHOLDS=10000 SEED=20240601
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVOKIN_BUILD_DIR:-$ROOT/build}}
DATA=${DATA:-/tmp/tarvokin-peers/unit-crash}
HOUSEHOLDS=${HOUSEHOLDS:-10000}
SEED=${SEED:-20240601}
export QT_QPA_PLATFORM=offscreen
CHILD=$BUILD/tests/unit_crash_child
for exe in "$BUILD/tools/mkcounty" "$CHILD"; do
  [ -x "$exe" ] || { echo "build $(basename "$exe") first (scripts/build --target $(basename "$exe"))"; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "sqlite3 missing: apt-get install sqlite3"; exit 1; }
command -v ogrinfo >/dev/null || { echo "ogrinfo missing: apt-get install gdal-bin"; exit 1; }
# The program folder the child reads its settings and templates from.
export TARVOKIN_HOME=${TARVOKIN_HOME:-$BUILD/bin}

# shellcheck source=bench/county.sh
source "$ROOT/bench/county.sh"
make_county
# A patch of the county for the change of a shape and of its attributes.
patch=$(sqlite3 "$county/林权.fpd" "select 编号 from 图斑 where 图斑类型='面' order by 编号 limit 1;")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
now() { date +%s.%N; }
# kill_and_check <label> <point> <project folder> <child arguments…>: runs the
# child killed at the point, then checks the project folder as above.
kill_and_check() {
  local label=$1 point=$2 copy=$3
  shift 3
  local t0 t1 t2 opens integrity layer rows same left
  t0=$(now)
  # In a subshell of its own, so that the shell does not report the kill.
  if { (TARVOKIN_KILL_AT=$point "$CHILD" "$@"); } 2>/dev/null; then
    echo "$label $point: not killed"
    failures=$((failures + 1))
  fi
  t1=$(now)
  opens=$("$CHILD" check "$copy/林权.fpd" 2>/dev/null || true)
  t2=$(now)
  integrity=$(sqlite3 "$copy/林权.fpd" "PRAGMA integrity_check;")
  layer=$(ogrinfo -ro -q -al -geom=NO "$copy/林区.shp" 2>/dev/null | sed -n 's/^ *图斑编号 (String) = //p' | sort)
  rows=$(sqlite3 "$copy/林权.fpd" "select 编号 from 图斑 where 图斑类型='面';" | sort)
  same=yes
  [ "$layer" = "$rows" ] || same=no
  # An export's scratch folder beside the project, once checked.
  left=$(find "$(dirname "$copy")" -maxdepth 1 -name ".$(basename "$copy").导出-*" | wc -l)
  printf '%-12s %-15s run %6.2f s  recovery %5.2f s  integrity %s  patches %s/%s  same ids %s  scratch left %s  %s\n' \
    "$label" "$point" "$(awk "BEGIN{print $t1 - $t0}")" "$(awk "BEGIN{print $t2 - $t1}")" "$integrity" \
    "$(printf '%s\n' "$layer" | grep -c .)" "$(printf '%s\n' "$rows" | grep -c .)" "$same" "$left" "$opens"
  if [ "$integrity" != ok ] || [ "$same" != yes ] || [ "$opens" != opens ] || [ "$left" != 0 ]; then
    failures=$((failures + 1))
  fi
}
for writer in add-patch modify-patch attributes; do
  for point in begun prepared intent committed placing placed cleared; do
    copy=$work/$writer-$point
    cp -r "$county" "$copy"
    args=("$writer" "$copy/林权.fpd")
    [ "$writer" = modify-patch ] && args+=("$patch")
    [ "$writer" = attributes ] && args+=("$patch" 77)
    kill_and_check "$writer" "$point" "$copy" "${args[@]}"
    rm -rf "$copy"
  done
done
# 导出工程 of a village over a copy of the county, killed at each point of
# putting the new files in place: the target holds the old county or the
# new village, whole, once the check (as the opening) has swept it.
village=$(sqlite3 "$county/林权.fpd" "select 嘎查村编号 from 林户 order by 嘎查村编号 limit 1;")
for point in export-recorded export-aside-1 export-in-1 export-in-6 export-placed; do
  source=$work/source-$point
  target=$work/export-$point
  cp -r "$county" "$source"
  cp -r "$county" "$target"
  kill_and_check export "$point" "$target" export "$source/林权.fpd" "$target" "$village"
  rm -rf "$source" "$target"
done
echo "== $failures failures"
[ "$failures" -eq 0 ]

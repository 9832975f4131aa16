#!/usr/bin/env bash
# Sets up the machine, builds, and starts the program on its embedded defaults.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD=${TARVOKIN_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/setup"
"$ROOT/scripts/build" --target tarvokin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display; the program runs under Xvfb" >&2
  exec xvfb-run -a "$BUILD/bin/tarvokin" --offer-demo "$@"
fi
exec "$BUILD/bin/tarvokin" --offer-demo "$@"

#!/usr/bin/env bash
# Builds the windows preset's repaint benchmark and runs it under Wine on a virtual screen.
#   bash bench/repaint_bench.sh [build folder] [repeats]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build/windows}
repeats=${2:-500}
if [ ! -d "$build" ]; then cmake --preset windows -B "$build" >/dev/null; fi
cmake --build "$build" --target repaint_bench >/dev/null
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:97
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb' EXIT
  sleep 1
fi
bash "$here/scripts/wine-prefix" prepare >/dev/null
bash "$here/scripts/wine-run" "$build/bench/repaint_bench.exe" "$repeats"

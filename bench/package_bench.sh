#!/usr/bin/env bash
# Benchmark of the package path (not a test): builds a ~200 MB product tree from this machine's
# files, packs it with mkinstaller (time, peak memory, size), then measures the installer's own
# load/decode/unpack path natively and under Wine (MB/s, per-chunk balance, peak memory).
#   bash bench/package_bench.sh [CHUNK_ARGS...]     e.g. --chunks 1, or --chunk-size 16M
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
work="$root/build/bench"
mkdir -p "$work"
[ -d "$work/tree" ] || python3 bench/make_tree.py "$work/tree"
du -sb "$work/tree" | awk '{printf "tree: %.1f MB\n", $1 / 1e6}'

cmake --build --preset host --target mkinstaller install_path_bench >/dev/null
head -c 4096 /dev/zero > "$work/stub.exe"
/usr/bin/time -f "pack: %e s wall, %U s user, peak %M KB" build/host/tools/pack/mkinstaller \
  --product-name Bench --stub "$work/stub.exe" -o "$work/setup.exe" "$@" "$work/tree"

rm -rf "$work/out"
build/host/bench/install_path_bench "$work/setup.exe" "$work/out"
diff -rq "$work/tree" "$work/out" && echo "host: unpacked tree matches"

if [ -x build/windows/bench/install_path_bench.exe ] || cmake --build --preset windows --target install_path_bench >/dev/null 2>&1; then
  source scripts/wine-env.sh
  bash scripts/wine-prefix prepare
  rm -rf "$work/out-wine"
  scripts/wine-run build/windows/bench/install_path_bench.exe "Z:$work/setup.exe" "Z:$work/out-wine" 2>&1 | sed 's/^/wine: /'
  diff -rq "$work/tree" "$work/out-wine" && echo "wine: unpacked tree matches"
fi

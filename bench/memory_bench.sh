#!/usr/bin/env bash
# Benchmark of peak memory (not a test): a tree of about 700 MB (the reference tree of
# bench/make_tree.py and a bundled database) packed with the host mkinstaller on four cores
# (taskset -c 0-3) and on all of them, then installed under Wine by the stripped probe stub (the
# install job's own extraction) pinned to two cores and on all of them, and unpacked on the host
# with mkinstaller --extract. Prints wall time and peak memory of each; the installed trees are
# compared with the source.
#
#   bash bench/memory_bench.sh [MEGABYTES]
#
# About 3 x MEGABYTES of free disk are needed; the tree and the outputs are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
megabytes=${1:-700}
work=${BENCH_WORK:-$root/build/bench-mem}
mkdir -p "$work"
cleanup() {
  [ -n "${BENCH_KEEP:-}" ] || rm -rf "$work/tree" "$work/out" "$work/setup.exe"
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
df -h "$work" | tail -1

host=${BENCH_HOST_BUILD:-build/bench-host} windows=${BENCH_WINDOWS_BUILD:-build/bench-windows}
cmake --preset host -B "$host" >/dev/null && cmake --build "$host" --target mkinstaller >/dev/null
cmake --preset windows -B "$windows" >/dev/null && cmake --build "$windows" --target package_probe >/dev/null
x86_64-w64-mingw32-strip -o "$work/probe.exe" "$windows/tests/package/package_probe.exe"

[ -d "$work/tree" ] || python3 bench/make_tree.py "$work/tree" 208000000 $(((megabytes - 208) * 1000000)) >/dev/null
printf 'tree: %s bytes in %s files\n' "$(du -sb "$work/tree" | cut -f1)" "$(find "$work/tree" -type f | wc -l)"
all=$(nproc)

peak() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }
wall() { sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1"; }
report() { printf '%-30s %s wall, peak %s KB\n' "$1" "$(wall "$2")" "$(peak "$2")"; }

for cores in 0-3 "0-$((all - 1))"; do
  /usr/bin/time -v taskset -c "$cores" "$host/tools/pack/mkinstaller" -q --product-name Bench \
    --stub "$work/probe.exe" -o "$work/setup.exe" "$work/tree" 2> "$work/pack.txt"
  report "pack (cores $cores)" "$work/pack.txt"
done
printf 'installer: %s bytes, %s chunks\n' "$(stat -c %s "$work/setup.exe")" \
  "$("$host/tools/pack/mkinstaller" --list "$work/setup.exe" | sed -n 's/^chunks[: ]*\([0-9]*\).*/\1/p')"

rm -rf "$work/out"
/usr/bin/time -v "$host/tools/pack/mkinstaller" -q --extract "$work/setup.exe" "$work/out" > /dev/null 2> "$work/extract.txt"
report "extract (host, all cores)" "$work/extract.txt"
diff -rq "$work/tree" "$work/out" >/dev/null && echo "host: unpacked tree matches"

source scripts/wine-env.sh
source bench/wine_peak.sh
export WINEPREFIX="$work/wine-prefix"
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true
wine wineboot </dev/null >/dev/null 2>&1
for cores in 0-1 "0-$((all - 1))"; do
  rm -rf "$work/out"
  start=$(date +%s.%N)
  taskset -c "$cores" wine "$work/setup.exe" "Z:${work//\//\\}\\out" > "$work/wine.txt" 2>&1 &
  launcher=$!
  kb=$(wine_peak_kb "$launcher" "${work##*/}[/\\\\]setup\\.exe")
  wait "$launcher"
  printf '%-30s %.1f s wall, peak %s KB (%s)\n' "install (Wine, cores $cores)" \
    "$(echo "$(date +%s.%N) - $start" | bc)" "$kb" "$(tail -1 "$work/wine.txt")"
  diff -rq "$work/tree" "$work/out/Bench" >/dev/null && echo "wine: installed tree matches"
done

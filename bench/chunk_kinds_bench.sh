#!/usr/bin/env bash
# Benchmark of stored and deflate chunks (not a test; ctest never runs it).
#
#   bash bench/chunk_kinds_bench.sh [RUNS]
#
# On the reference tree of bench/make_tree.py it packs the same tree three times with mkinstaller's
# defaults: with the stripped probe as the stub (which decodes every kind, so the writer deflates
# what LZMA barely shrinks), with a copy of the probe whose deflate marker is blanked out (that
# goes into stored chunks), and with a copy whose two markers are blanked out, as for a stub that
# predates the kinds (plain LZMA chunks only). It reports the installers' sizes, packing time
# (medians of PACK_RUNS alternating rounds, default 3) and the install time under Wine of each
# (medians of RUNS runs, default 5), on two cores (taskset -c CORES, default 0,1) and on all of
# them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
runs=${1:-5}
pack_runs=${PACK_RUNS:-3}
cores=${CORES:-0,1}
work=${BENCH_WORK:-$root/build/bench}
mkdir -p "$work"
command -v hyperfine >/dev/null || apt-get install -y hyperfine >/dev/null
[ -d "$work/tree" ] || python3 bench/make_tree.py "$work/tree"
printf 'tree: %s bytes in %s files\n' "$(du -sb "$work/tree" | cut -f1)" "$(find "$work/tree" -type f | wc -l)"

host=${BENCH_HOST_BUILD:-build/bench-host} windows=${BENCH_WINDOWS_BUILD:-build/bench-windows}
cmake --preset host -B "$host" >/dev/null && cmake --build "$host" --target mkinstaller >/dev/null
cmake --preset windows -B "$windows" >/dev/null && cmake --build "$windows" --target package_probe >/dev/null
x86_64-w64-mingw32-strip -o "$work/probe.exe" "$windows/tests/package/package_probe.exe"
# The same program without the markers: to the writer, a stub that knows only stored chunks
# beside LZMA, and one that knows only LZMA.
python3 - "$work/probe.exe" "$work/probe-stored.exe" "$work/probe-plain.exe" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
stored, deflate = b"PosInstaller chunks: stored", b"PosInstaller chunks: deflate"
assert data.count(stored) == 1 and data.count(deflate) == 1, "the probe carries no chunk-kinds markers"
data = data.replace(deflate, b"-" * len(deflate))
open(sys.argv[2], "wb").write(data)
open(sys.argv[3], "wb").write(data.replace(stored, b"-" * len(stored)))
PY

echo "== packing (medians of $pack_runs alternating rounds)"
: > "$work/kinds-pack.txt"
for round in $(seq "$pack_runs"); do
  for variant in plain stored deflate; do
    stub="$work/probe.exe"; [ "$variant" = deflate ] || stub="$work/probe-$variant.exe"
    start=$(date +%s.%N)
    "$host/tools/pack/mkinstaller" -q --product-name Bench --stub "$stub" -o "$work/setup-$variant.exe" "$work/tree"
    echo "$variant $(echo "$(date +%s.%N) - $start" | bc)" >> "$work/kinds-pack.txt"
  done
done
python3 - "$work/kinds-pack.txt" "$(stat -c %s "$work/setup-plain.exe")" "$(stat -c %s "$work/setup-stored.exe")" \
  "$(stat -c %s "$work/setup-deflate.exe")" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
variants = ("plain", "stored", "deflate")
med = {v: statistics.median(float(t) for n, t in rows if n == v) for v in variants}
size = dict(zip(variants, (int(x) for x in sys.argv[2:5])))
print("size         " + ", ".join(f"{v} {size[v]} bytes ({size[v] / size['plain']:.3f})" for v in variants))
print("pack         " + ", ".join(f"{v} {med[v]:.2f} s ({med[v] / med['plain']:.2f})" for v in variants))
PY
"$host/tools/pack/mkinstaller" --list "$work/setup-deflate.exe" | grep '^  chunk'

source scripts/wine-env.sh
export WINEPREFIX="$work/wine-prefix"
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true
wine wineboot </dev/null >/dev/null 2>&1
trap 'WINEPREFIX="$work/wine-prefix" wineserver -k' EXIT
out="Z:${work//\//\\}\\out"
for variant in plain stored deflate; do
  rm -rf "$work/out"
  wine "$work/setup-$variant.exe" "$out" >/dev/null
  diff -rq "$work/tree" "$work/out/Bench" && echo "$variant: installed tree matches"
done

echo "== installing under Wine (median of $runs runs): cores $cores, then all"
for where in two all; do
  pin=""; [ "$where" = two ] && pin="taskset -c $cores"
  hyperfine --runs "$runs" --export-json "$work/kinds-install-$where.json" --prepare "rm -rf '$work/out'" \
    -n plain "$pin wine '$work/setup-plain.exe' '$out'" -n stored "$pin wine '$work/setup-stored.exe' '$out'" \
    -n deflate "$pin wine '$work/setup-deflate.exe' '$out'" >/dev/null
  python3 - "$work/kinds-install-$where.json" "$where" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"install {sys.argv[2]:4} " + ", ".join(f"{v} {r[v]:.2f} s ({r[v] / r['plain']:.2f})" for v in ("plain", "stored", "deflate")))
PY
done
rm -rf "$work/out"

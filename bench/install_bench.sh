#!/usr/bin/env bash
# Benchmark of packing and installing against NSIS (not a test; ctest never runs it).
#
#   bash bench/install_bench.sh [RUNS]
#
# On the reference tree of bench/make_tree.py (a product with a Java runtime, jars, libraries,
# images, web files and documents; built once in build/bench/tree) it measures, side by side in
# one run:
#   - packing: mkinstaller with its defaults (host build, the stripped probe as the stub) against
#     makensis with a solid LZMA script (bench/reference.nsi): wall time and peak memory, one run
#     each, and the two installers' sizes;
#   - installing under Wine: the probe stub, which unpacks its package with the install job's own
#     extraction, against the NSIS installer's silent install (/S): the median of RUNS runs
#     (hyperfine), and the peak memory of one run of each;
#   - the install path itself (install_path_bench.exe under Wine): the parallel extraction
#     against decoding and unpacking the chunks one after another, as before.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
runs=${1:-5}
work=${BENCH_WORK:-$root/build/bench}
mkdir -p "$work"
command -v makensis >/dev/null || apt-get install -y nsis >/dev/null
command -v hyperfine >/dev/null || apt-get install -y hyperfine >/dev/null
[ -d "$work/tree" ] || python3 bench/make_tree.py "$work/tree"
printf 'tree: %s bytes in %s files, largest %s bytes\n' "$(du -sb "$work/tree" | cut -f1)" \
  "$(find "$work/tree" -type f | wc -l)" "$(find "$work/tree" -type f -printf '%s\n' | sort -n | tail -1)"

host=${BENCH_HOST_BUILD:-build/bench-host} windows=${BENCH_WINDOWS_BUILD:-build/bench-windows}
cmake --preset host -B "$host" >/dev/null && cmake --build "$host" --target mkinstaller >/dev/null
cmake --preset windows -B "$windows" >/dev/null
cmake --build "$windows" --target package_probe install_path_bench >/dev/null
x86_64-w64-mingw32-strip -o "$work/probe.exe" "$windows/tests/package/package_probe.exe"
cp "$windows/bench/install_path_bench.exe" "$work/"

peak() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }
wall() { sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1"; }

echo "== packing (one run each)"
if [ -z "${BENCH_SKIP_PACK:-}" ] || [ ! -f "$work/setup.exe" ] || [ ! -f "$work/nsis-setup.exe" ]; then
/usr/bin/time -v "$host/tools/pack/mkinstaller" -q --product-name Bench --stub "$work/probe.exe" \
  -o "$work/setup.exe" "$work/tree" 2> "$work/pack-ours.txt"
/usr/bin/time -v makensis -V1 -DTREE="$work/tree" -DOUT="$work/nsis-setup.exe" bench/reference.nsi \
  > /dev/null 2> "$work/pack-nsis.txt"
fi
ours_size=$(stat -c %s "$work/setup.exe") nsis_size=$(stat -c %s "$work/nsis-setup.exe")
printf 'mkinstaller  %s wall, peak %s KB, installer %s bytes\n' "$(wall "$work/pack-ours.txt")" "$(peak "$work/pack-ours.txt")" "$ours_size"
printf 'makensis     %s wall, peak %s KB, installer %s bytes\n' "$(wall "$work/pack-nsis.txt")" "$(peak "$work/pack-nsis.txt")" "$nsis_size"
awk -v a="$ours_size" -v b="$nsis_size" 'BEGIN { printf "size ratio   %.3f\n", a / b }'

# A Wine prefix of the benchmark's own, with its own wineserver: the project's shared prefix serves
# tests running at the same time, and every file the installers create goes through the server.
source scripts/wine-env.sh
export WINEPREFIX="$work/wine-prefix"
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true  # already running for this prefix
wine wineboot </dev/null >/dev/null 2>&1
trap 'WINEPREFIX="$work/wine-prefix" wineserver -k' EXIT
out="Z:${work//\//\\}\\out"
out_nsis="Z:${work//\//\\}\\out-nsis"

echo "== installing under Wine (median of $runs runs)"
hyperfine --runs "$runs" --export-json "$work/install.json" \
  --prepare "rm -rf '$work/out' '$work/out-nsis'" \
  -n ours "wine '$work/setup.exe' '$out'" \
  -n nsis "wine '$work/nsis-setup.exe' /S /D=$out_nsis"
rm -rf "$work/out" "$work/out-nsis"
/usr/bin/time -v wine "$work/setup.exe" "$out" > /dev/null 2> "$work/install-ours.txt"
diff -rq "$work/tree" "$work/out/Bench" && echo "ours: installed tree matches"
/usr/bin/time -v wine "$work/nsis-setup.exe" /S /D="$out_nsis" 2> "$work/install-nsis.txt"
diff -rq "$work/tree" "$work/out-nsis" && echo "nsis: installed tree matches"
# Wine hands our program to a process of its own, so time's figure for it is the launcher's: the
# install path's own peak (install_path_bench, below) is the one to quote for ours.
printf 'peak memory  nsis %s KB (launcher of ours: %s KB)\n' "$(peak "$work/install-nsis.txt")" "$(peak "$work/install-ours.txt")"
python3 - "$work/install.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
o, n = r["ours"]["median"], r["nsis"]["median"]
print(f"install      ours {o:.2f} s, nsis {n:.2f} s, ratio {o / n:.2f} ({n / o:.1f}x faster)")
PY

echo "== the install path alone (install_path_bench.exe)"
for mode in parallel sequential; do
  rm -rf "$work/out"
  wine "$work/install_path_bench.exe" "Z:${work//\//\\}\\setup.exe" "$out" $mode 2>&1 | sed "s/^/$mode: /"
done
rm -rf "$work/out" "$work/out-nsis"

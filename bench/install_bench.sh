#!/usr/bin/env bash
# Benchmark of packing and installing against NSIS (not a test; ctest never runs it).
#
#   bash bench/install_bench.sh [RUNS]
#
# On the reference tree of bench/make_tree.py (a product with a Java runtime, jars, libraries,
# images, web files and documents; built once in build/bench/tree) it measures, side by side in
# one run:
#   - packing: mkinstaller with its defaults (host build, the stripped probe as the stub) against
#     makensis with a solid LZMA script (bench/reference.nsi): wall time (medians of alternating
#     rounds) and peak memory, and the two installers' sizes;
#   - installing under Wine: the probe stub, which unpacks its package with the install job's own
#     extraction, and the whole installer's silent install (/S), against the NSIS installer's
#     silent install, pinned to two cores, to four and on all of them (taskset): the median of
#     RUNS runs of each (hyperfine), and the peak memory of one run of the probe and of NSIS; each
#     started by Wine's loader for its kind (wine64 for ours, wine for NSIS's 32-bit installer),
#     and the whole installer also by wine;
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
cmake --build "$windows" --target package_probe install_path_bench installer >/dev/null
x86_64-w64-mingw32-strip -o "$work/probe.exe" "$windows/tests/package/package_probe.exe"
x86_64-w64-mingw32-strip -o "$work/installer-stub.exe" "$windows/installer/installer.exe"
cp "$windows/bench/install_path_bench.exe" "$work/"

peak() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }
wall() { sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1"; }

# Packing alternates the two tools, so that both see the same load on a shared machine: PACK_RUNS
# rounds (default 3), each one run of makensis and one of mkinstaller; medians of wall time.
pack_runs=${PACK_RUNS:-3}
echo "== packing (medians of $pack_runs alternating rounds)"
if [ -z "${BENCH_SKIP_PACK:-}" ] || [ ! -f "$work/setup.exe" ] || [ ! -f "$work/nsis-setup.exe" ]; then
  : > "$work/pack-times.txt"
  for round in $(seq "$pack_runs"); do
    /usr/bin/time -v makensis -V1 -DTREE="$work/tree" -DOUT="$work/nsis-setup.exe" bench/reference.nsi \
      > /dev/null 2> "$work/pack-nsis.txt"
    /usr/bin/time -v "$host/tools/pack/mkinstaller" -q --product-name Bench --stub "$work/probe.exe" \
      -o "$work/setup.exe" "$work/tree" 2> "$work/pack-ours.txt"
    printf '%s %s %s %s\n' "$(wall "$work/pack-ours.txt")" "$(peak "$work/pack-ours.txt")" \
      "$(wall "$work/pack-nsis.txt")" "$(peak "$work/pack-nsis.txt")" >> "$work/pack-times.txt"
  done
fi
# The whole installer too (untimed): its silent install also checks the package's sums, registers
# the product, writes the uninstaller and makes the shortcuts.
"$host/tools/pack/mkinstaller" -q --product-name Bench --stub "$work/installer-stub.exe" -o "$work/full-setup.exe" "$work/tree"
ours_size=$(stat -c %s "$work/setup.exe") nsis_size=$(stat -c %s "$work/nsis-setup.exe")
python3 - "$work/pack-times.txt" "$ours_size" "$nsis_size" <<'PY'
import statistics, sys
def seconds(t):
    parts = [float(x) for x in t.split(":")]
    return sum(p * 60 ** i for i, p in enumerate(reversed(parts)))
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
ours = [seconds(r[0]) for r in rows]; nsis = [seconds(r[2]) for r in rows]
o, n = statistics.median(ours), statistics.median(nsis)
print("mkinstaller  " + " ".join(f"{x:.2f}" for x in ours) + f" s: median {o:.2f} s, peak {max(int(r[1]) for r in rows)} KB")
print("makensis     " + " ".join(f"{x:.2f}" for x in nsis) + f" s: median {n:.2f} s, peak {max(int(r[3]) for r in rows)} KB")
print(f"pack         {n / o:.1f}x faster; installer {sys.argv[2]} bytes against {sys.argv[3]}, size ratio {int(sys.argv[2]) / int(sys.argv[3]):.3f}")
PY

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

# Each program is started by Wine's loader for its own kind, as Windows starts it: ours (64-bit)
# by wine64, NSIS's (32-bit) by wine. Started by wine, a 64-bit program is handed on by a 32-bit
# Wine process of its own, which costs about 0.17 s a start here and has no counterpart on
# Windows; the whole installer is also timed that way ("via wine"), for comparison.
wine64=$(command -v wine64 2>/dev/null || echo /usr/lib/wine/wine64)

# Each core count pairs the two installers in one hyperfine run, so that both see the same load.
# hyperfine runs its commands through a shell: /D= is quoted, or its backslashes are lost and NSIS
# installs into its own default folder, over the files of the run before.
all=$(nproc)
for cores in 0-1 0-3 "0-$((all - 1))"; do
  echo "== installing under Wine on cores $cores (median of $runs runs)"
  hyperfine --runs "$runs" --export-json "$work/install-$cores.json" \
    --prepare "rm -rf '$work/out' '$work/out-nsis'" \
    -n ours "taskset -c $cores $wine64 '$work/setup.exe' '$out'" \
    -n installer "taskset -c $cores $wine64 '$work/full-setup.exe' /S '/D=$out'" \
    -n installer-via-wine "taskset -c $cores wine '$work/full-setup.exe' /S '/D=$out'" \
    -n nsis "taskset -c $cores wine '$work/nsis-setup.exe' /S '/D=$out_nsis'" > /dev/null
  python3 - "$work/install-$cores.json" "$cores" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
o, i, w, n = (r[k]["median"] for k in ("ours", "installer", "installer-via-wine", "nsis"))
print(f"install      cores {sys.argv[2]}: ours {o:.2f} s, nsis {n:.2f} s, ratio {o / n:.3f} ({n / o:.1f}x faster); "
      f"the whole installer /S {i:.2f} s, ratio {i / n:.3f}; via wine {w:.2f} s, ratio {w / n:.3f}")
PY
done
rm -rf "$work/out" "$work/out-nsis"
/usr/bin/time -v "$wine64" "$work/setup.exe" "$out" > /dev/null 2> "$work/install-ours.txt"
diff -rq "$work/tree" "$work/out/Bench" && echo "ours: installed tree matches"
/usr/bin/time -v wine "$work/nsis-setup.exe" /S /D="$out_nsis" 2> "$work/install-nsis.txt"
diff -rq "$work/tree" "$work/out-nsis" && echo "nsis: installed tree matches"
# Wine hands our program to a process of its own, so time's figure for it is the launcher's: the
# install path's own peak (install_path_bench, below) is the one to quote for ours.
printf 'peak memory  nsis %s KB (launcher of ours: %s KB)\n' "$(peak "$work/install-nsis.txt")" "$(peak "$work/install-ours.txt")"

echo "== the install path alone (install_path_bench.exe)"
for mode in parallel sequential; do
  rm -rf "$work/out"
  "$wine64" "$work/install_path_bench.exe" "Z:${work//\//\\}\\setup.exe" "$out" $mode 2>&1 | sed "s/^/$mode: /"
done
rm -rf "$work/out" "$work/out-nsis"

#!/usr/bin/env bash
# Benchmark of a large product (not a test): a tree of about 3 GB, beyond what the plain package
# form holds, packed with the host mkinstaller (the stripped probe as the stub, which reads the
# large form), listed, verified, and unpacked once with the host extractor (mkinstaller --extract,
# the install job's own extraction) and once under Wine by the probe; wall time and peak memory of
# each, and the unpacked tree compared with the source.
#
#   bash bench/large_product_bench.sh [GIGABYTES]
#
# The tree is the reference tree of bench/make_tree.py plus a bundled database: table files of
# 256 MiB made of the bytes of this machine's shared libraries, so that it compresses like
# binary data. About 2 x GIGABYTES of free disk are needed; everything is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
gigabytes=${1:-3}
work=${BENCH_WORK:-$root/build/bench-large}
mkdir -p "$work"
trap 'rm -rf "$work/tree" "$work/out" "$work/out-wine" "$work/setup.exe"' EXIT
df -h "$work" | tail -1

host=${BENCH_HOST_BUILD:-build/bench-host} windows=${BENCH_WINDOWS_BUILD:-build/bench-windows}
cmake --preset host -B "$host" >/dev/null && cmake --build "$host" --target mkinstaller >/dev/null
cmake --preset windows -B "$windows" >/dev/null && cmake --build "$windows" --target package_probe >/dev/null
x86_64-w64-mingw32-strip -o "$work/probe.exe" "$windows/tests/package/package_probe.exe"

[ -d "$work/tree" ] || python3 bench/make_tree.py "$work/tree" >/dev/null
python3 - "$work/tree/db" "$gigabytes" <<'PY'
import os, sys
target, total = sys.argv[1], int(float(sys.argv[2]) * 1e9) - 208_000_000
os.makedirs(target, exist_ok=True)
sources = sorted(os.path.join(d, n) for d, _, names in os.walk("/usr/lib/x86_64-linux-gnu") for n in names
                 if os.path.isfile(os.path.join(d, n)) and not os.path.islink(os.path.join(d, n)))
table, left, out, i = 0, total, None, 0
while left > 0:
    if out is None:
        out, room = open(os.path.join(target, f"table{table:02d}.dat"), "wb"), min(256 << 20, left)
    data = open(sources[i % len(sources)], "rb").read(room)
    i += 1
    out.write(data); room -= len(data); left -= len(data)
    if room <= 0:
        out.close(); out, table = None, table + 1
if out: out.close()
PY
printf 'tree: %s bytes in %s files\n' "$(du -sb "$work/tree" | cut -f1)" "$(find "$work/tree" -type f | wc -l)"

peak() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }
wall() { sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1"; }
report() { printf '%-28s %s wall, peak %s KB\n' "$1" "$(wall "$2")" "$(peak "$2")"; }

/usr/bin/time -v "$host/tools/pack/mkinstaller" -q --product-name Bench --stub "$work/probe.exe" \
  -o "$work/setup.exe" "$work/tree" 2> "$work/pack.txt"
report "pack (all cores)" "$work/pack.txt"
printf 'installer: %s bytes\n' "$(stat -c %s "$work/setup.exe")"
"$host/tools/pack/mkinstaller" --list "$work/setup.exe" | sed -n '/^post-install/,/^chunks/p'
/usr/bin/time -v "$host/tools/pack/mkinstaller" --verify "$work/setup.exe" > /dev/null 2> "$work/verify.txt"
report "verify" "$work/verify.txt"
rm -rf "$work/out"
/usr/bin/time -v "$host/tools/pack/mkinstaller" -q --extract "$work/setup.exe" "$work/out" > /dev/null 2> "$work/extract.txt"
report "extract (host, all cores)" "$work/extract.txt"
diff -rq "$work/tree" "$work/out" && echo "host: unpacked tree matches"
rm -rf "$work/out"

source scripts/wine-env.sh
source bench/wine_peak.sh
export WINEPREFIX="$work/wine-prefix"
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true
wine wineboot </dev/null >/dev/null 2>&1
trap 'rm -rf "$work/tree" "$work/out" "$work/out-wine" "$work/setup.exe"; WINEPREFIX="$work/wine-prefix" wineserver -k' EXIT
start=$(date +%s.%N)
wine "$work/setup.exe" "Z:${work//\//\\}\\out-wine" > "$work/wine.txt" 2>&1 &
launcher=$!
kb=$(wine_peak_kb "$launcher" "${work##*/}[/\\\\]setup\\.exe")
wait "$launcher"
printf '%-28s %.1f s wall, peak %s KB\n' "install (Wine, all cores)" "$(echo "$(date +%s.%N) - $start" | bc)" "$kb"
tail -1 "$work/wine.txt"
diff -rq "$work/tree" "$work/out-wine/Bench" && echo "wine: unpacked tree matches"

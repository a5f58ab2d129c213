#!/usr/bin/env bash
# Benchmark of upgrading (not a test; ctest never runs it).
#
#   bash bench/upgrade_bench.sh [RUNS]
#
# On the reference tree of bench/make_tree.py, packed twice (version 2 changes, drops and adds a
# file), it measures under Wine with the silent stub (the install job with its window left out):
#   - a first installation (staged beside the product folder, one rename at the end);
#   - an upgrade over version 1 (staged, two renames, the product's own files carried over, the
#     earlier version removed), with a data file of the product's own in the tree;
#   - what the other design, replacing files in place with backups, would add: one rename a file
#     aside and one back (rename_tree_bench.exe over the installed tree);
#   - the disk both designs hold at their peak: the earlier tree and the new one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
runs=${1:-5}
work=${BENCH_WORK:-$root/build/bench}
mkdir -p "$work"
command -v hyperfine >/dev/null || apt-get install -y hyperfine >/dev/null
[ -d "$work/tree" ] || python3 bench/make_tree.py "$work/tree"

windows=${BENCH_WINDOWS_BUILD:-build/bench-windows}
cmake --preset windows -B "$windows" >/dev/null
cmake --build "$windows" --target silent_stub mkinstaller rename_tree_bench >/dev/null
x86_64-w64-mingw32-strip -o "$work/silent-stub.exe" "$windows/tests/install/silent_stub.exe"

# Version 2: the tree with one file changed, one dropped and one added (hard links: no copy).
rm -rf "$work/tree-v2"
cp -al "$work/tree" "$work/tree-v2"
changed=$(cd "$work/tree-v2" && find . -type f -name '*.jar' | sort | head -n 1)
dropped=$(cd "$work/tree-v2" && find . -type f -name '*.jar' | sort | sed -n 2p)
rm "$work/tree-v2/$changed" "$work/tree-v2/$dropped"
printf 'version 2' > "$work/tree-v2/$changed"
printf 'new in version 2' > "$work/tree-v2/added.txt"

source scripts/wine-env.sh
export WINEPREFIX="$work/wine-prefix"
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true
wine wineboot </dev/null >/dev/null 2>&1
trap 'WINEPREFIX="$work/wine-prefix" wineserver -k' EXIT
for version in 1 2; do
  tree="$work/tree"
  [ "$version" = 2 ] && tree="$work/tree-v2"
  wine "$windows/tools/pack/mkinstaller.exe" -q --product-name Bench --no-start-server --product-version "$version.0" \
    --stub "Z:$work/silent-stub.exe" -o "Z:$work/upgrade-v$version.exe" "Z:$tree"
done
out="Z:${work//\//\\}\\upgrade-out"
install_v1="wine '$work/upgrade-v1.exe' /S /NOLAUNCH '/D=$out'"
own_data="printf 'the shop data' > '$work/upgrade-out/Bench/shop.db'"

echo "== first install and upgrade under Wine (median of $runs runs)"
hyperfine --runs "$runs" --export-json "$work/upgrade.json" \
  -n "first install" --prepare "rm -rf '$work/upgrade-out'" "wine '$work/upgrade-v1.exe' /S /NOLAUNCH '/D=$out'" \
  -n "upgrade" --prepare "rm -rf '$work/upgrade-out' && $install_v1 && $own_data" \
  "wine '$work/upgrade-v2.exe' /S /NOLAUNCH '/D=$out'"
[ "$(cat "$work/upgrade-out/Bench/shop.db")" = "the shop data" ] && echo "the product's own file was kept"
diff -rq -x install-record.txt -x Uninstaller.exe -x shop.db "$work/tree-v2" "$work/upgrade-out/Bench" &&
  echo "the upgraded tree matches version 2"

echo "== what replacing in place with backups adds: a rename a file aside and back"
for _ in $(seq 3); do wine "$windows/bench/rename_tree_bench.exe" "$out\\Bench"; done
printf 'disk at the peak of either design: %s bytes (version 1) + %s bytes (version 2)\n' \
  "$(du -sb "$work/tree" | cut -f1)" "$(du -sb "$work/tree-v2" | cut -f1)"
python3 - "$work/upgrade.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
print(f"first install {r['first install']['median']:.2f} s, upgrade {r['upgrade']['median']:.2f} s (medians)")
PY
rm -rf "$work/upgrade-out"

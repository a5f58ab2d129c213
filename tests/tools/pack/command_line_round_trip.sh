#!/usr/bin/env bash
# Packs a small product with mkinstaller, lists and extracts it, and compares the trees.
set -euo pipefail
# Inverts the byte at offset $2 of file $1: it differs from what was there, whatever that was.
flip_byte() {
  local byte
  byte=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
  printf "\\x$(printf %02x $((byte ^ 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
mkinstaller=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

mkdir -p "$work/src/收银/jars" "$work/src/empty"
printf 'client' > "$work/src/收银/收银.exe"
printf 'server' > "$work/src/收银/收银服务器.exe"
: > "$work/src/收银/jars/none.dat"
head -c 200000 /dev/urandom > "$work/src/收银/jars/RkServer_1.jar"
head -c 89 /dev/zero > "$work/stub.exe"

"$mkinstaller" --product-name 收银 --publisher 商户 --licence-url http://x/ --product-version 1.0 --chunks=2 \
  --stub "$work/stub.exe" -o "$work/setup.exe" "$work/src" > "$work/pack.log"
grep -q 'setup.exe: 4 files, 3 folders' "$work/pack.log" || { cat "$work/pack.log"; exit 1; }

# The same from a project file, its paths taken from its own folder wherever the command runs; the
# command line overrides it.
cat > "$work/setup.toml" <<'TOML'
product-name = "收银"
publisher = "商户"
licence-url = "http://x/"
product-version = "1.0"
chunks = 2
stub = "stub.exe"
output = "project.exe"
product = "src"
TOML
(cd / && "$mkinstaller" --project "$work/setup.toml" --publisher 商户 > "$work/pack.log")
cmp "$work/setup.exe" "$work/project.exe" || { echo "the project file made another installer"; exit 1; }

"$mkinstaller" --list "$work/setup.exe" > "$work/list.txt"
grep -q '^product name     收银$' "$work/list.txt"
grep -q '^server program   收银服务器$' "$work/list.txt"
grep -q 'file /收银/jars/RkServer_1.jar  200000' "$work/list.txt"
grep -q '^chunks           2, from offset 89$' "$work/list.txt"

"$mkinstaller" --extract "$work/setup.exe" "$work/out" > /dev/null
diff -r "$work/src" "$work/out"

# --verify passes the installer and finds one flipped byte inside a chunk (the first chunk starts
# at offset 89 here, right after the stub); --extract refuses that copy and writes nothing.
"$mkinstaller" --verify "$work/setup.exe" > "$work/verify.txt"
grep -q '^chunk 2 of 2: [0-9]* bytes, CRC-32 ok$' "$work/verify.txt" || { cat "$work/verify.txt"; exit 1; }
grep -q '^chunk 2 of 2 decodes to [0-9]* bytes$' "$work/verify.txt" || { cat "$work/verify.txt"; exit 1; }
cp "$work/setup.exe" "$work/flipped.exe"
flip_byte "$work/flipped.exe" 200
set +e
"$mkinstaller" --verify "$work/flipped.exe" > "$work/verify.txt" 2>&1; [ $? -eq 1 ] || { cat "$work/verify.txt"; exit 1; }
"$mkinstaller" --extract "$work/flipped.exe" "$work/flipped-out" 2> "$work/extract.txt"; [ $? -eq 1 ] || exit 1
set -e
grep -q '^chunk 1 of 2: .* CRC-32 mismatch$' "$work/verify.txt" || { cat "$work/verify.txt"; exit 1; }
grep -q 'is damaged: chunk 1 of 2: .* CRC-32 mismatch (the installer refuses it)$' "$work/extract.txt" ||
  { cat "$work/extract.txt"; exit 1; }
[ ! -e "$work/flipped-out" ] || { echo "--extract wrote into the folder of a damaged copy"; exit 1; }
"$mkinstaller" --version | grep -q '^mkinstaller [0-9]'

# Bad usage exits with 2, failures with 1, and a failure leaves no output behind.
set +e
"$mkinstaller" --no-such-option 2>/dev/null; [ $? -eq 2 ] || exit 1
"$mkinstaller" --product-name 'a/b' --stub "$work/stub.exe" -o "$work/bad.exe" "$work/src" 2>/dev/null; [ $? -eq 2 ] || exit 1
head -c 88 /dev/zero > "$work/short.exe"
"$mkinstaller" --product-name P --stub "$work/short.exe" -o "$work/bad.exe" "$work/src" 2>"$work/err.txt"; [ $? -eq 1 ] || exit 1
grep -q 'shorter than 89 bytes' "$work/err.txt"
[ ! -e "$work/bad.exe" ] || exit 1
"$mkinstaller" --list "$work/short.exe" 2>/dev/null; [ $? -eq 1 ] || exit 1
"$mkinstaller" --list --level 5 "$work/setup.exe" 2>/dev/null; [ $? -eq 2 ] || exit 1
printf 'product-name = "P"\nlevels = 5\n' > "$work/bad.toml"
"$mkinstaller" --project "$work/bad.toml" 2>"$work/err.txt"; [ $? -eq 2 ] || exit 1
grep -q "bad.toml:2: unknown key \"levels\"" "$work/err.txt" || { cat "$work/err.txt"; exit 1; }

# Interrupted while compressing: exit 1, "interrupted", and neither the installer nor the
# half-written file is left behind.
mkdir -p "$work/big"
head -c 24000000 /dev/urandom > "$work/big/data.bin"
"$mkinstaller" -q --product-name P --chunks 2 --threads 2 --stub "$work/stub.exe" -o "$work/int.exe" "$work/big" \
  2> "$work/int.txt" &
pid=$!
for _ in $(seq 500); do
  ls "$work"/int.exe.*.partial > /dev/null 2>&1 && break
  sleep 0.01
done
ls "$work"/int.exe.*.partial > /dev/null 2>&1 || { echo "no half-written installer to interrupt"; exit 1; }
kill -INT "$pid"
wait "$pid"; [ $? -eq 1 ] || { cat "$work/int.txt"; exit 1; }
grep -q '^mkinstaller: interrupted$' "$work/int.txt" || { cat "$work/int.txt"; exit 1; }
[ ! -e "$work/int.exe" ] && ! ls "$work"/int.exe.* > /dev/null 2>&1 || { ls "$work"; exit 1; }
echo "command line round trip: ok"

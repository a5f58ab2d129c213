#!/usr/bin/env bash
# Signing keeps the integrity check working: an installer signed with osslsigncode and a throw-away
# certificate installs silently under Wine, passes mkinstaller --verify, and a copy with one byte
# changed anywhere (a chunk, the product name, the sums, the two header fields signing wrote) is
# refused as damaged by the installer (exit code 2), --verify and --extract, with nothing written.
set -euo pipefail
wine_run=$1 mkinstaller=$2 stub=$3 stand_in=$4 osslsigncode=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/wine-env.sh"
work=$(mktemp -d /tmp/pos-signed-XXXXXX)
product="收银签名$$"
uninstall="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
cleanup() {
  "$wine_run" reg delete "$uninstall" /f /reg:32 >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product" \
         "$HOME/Desktop/$product.lnk" "$HOME/Desktop/${product}服务器.lnk" "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM # so that a timeout still cleans up
fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$work/src/jars"
cp "$stand_in" "$work/src/$product.exe"
cp "$stand_in" "$work/src/${product}服务器.exe"
head -c 80000 /dev/urandom > "$work/src/jars/RkServer_1.jar"
"$wine_run" "$mkinstaller" -q --product-name "$product" --no-start-server --chunks 2 --level 1 \
  --stub "Z:$stub" -o "Z:$work/setup.exe" "Z:$work/src"

# A throw-away certificate, made here, and an Authenticode signature appended to the installer.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=POS installer test" > /dev/null 2>&1
"$osslsigncode" sign -certs "$work/cert.pem" -key "$work/key.pem" -n "POS installer test" \
  -in "$work/setup.exe" -out "$work/signed.exe" > /dev/null
"$osslsigncode" verify -CAfile "$work/cert.pem" "$work/signed.exe" > "$work/verify.txt" 2>&1 ||
  { cat "$work/verify.txt"; fail "the signature does not verify"; }
[ "$(stat -c %s "$work/signed.exe")" -gt "$(stat -c %s "$work/setup.exe")" ] || fail "nothing was appended"

"$wine_run" "$mkinstaller" --verify "Z:$work/signed.exe" > "$work/check.txt" || { cat "$work/check.txt"; fail "--verify"; }

set +e
"$wine_run" "$work/signed.exe" /S /LOG="Z:$work/signed.log" /D=Z:$work/Shop > /dev/null 2>&1; code=$?
set -e
[ "$code" -eq 0 ] || { cat "$work/signed.log"; fail "signed installer: exit $code"; }
diff -r -x install-record.txt -x Uninstaller.exe "$work/src" "$work/Shop/$product" || fail "installed tree differs"

# Signed copies with one changed byte each.
be32() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
le32() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print $1 + $2 * 256 + $3 * 65536 + $4 * 16777216 }'; }
info=$(be32 "$work/signed.exe" 80)
first=$(be32 "$work/signed.exe" "$info")
header=$(le32 "$work/signed.exe" 60)
checksum=$((header + 24 + 64))
certificate=$((header + 24 + 112 + 32)) # the stub is a 64-bit program
table=$(le32 "$work/signed.exe" "$certificate")
[ "$table" -gt "$info" ] || fail "no certificate table after the package ($table)"
[ "$(le32 "$work/signed.exe" "$checksum")" -ne 0 ] || fail "signing wrote no checksum"
chunks=$(be32 "$work/signed.exe" $((info + 4)))
name=$((info + 8 + 4 * chunks + 2 + $(od -An -tu1 -j$((info + 8 + 4 * chunks + 1)) -N1 "$work/signed.exe") + 2))
n=0
for place in "chunk $((first + 100))" "product-name $name" "header-checksum $((checksum + 1))" \
             "certificate-entry $((certificate + 4))" "certificate-table $((table + 40))"; do
  what=${place% *} at=${place#* } n=$((n + 1))
  cp "$work/signed.exe" "$work/flipped.exe"
  byte=$(od -An -tu1 -j"$at" -N1 "$work/flipped.exe")
  printf "\\$(printf %03o $(((byte ^ 0x24) & 255)))" | dd of="$work/flipped.exe" bs=1 seek="$at" conv=notrunc status=none
  cmp -s "$work/signed.exe" "$work/flipped.exe" && fail "$what: the byte did not change"
  rm -f "$work/flipped.log"
  set +e
  "$wine_run" "$work/flipped.exe" /S /LOG="Z:$work/flipped.log" /D=Z:$work/Flipped$n > /dev/null 2>&1; code=$?
  "$wine_run" "$mkinstaller" --verify "Z:$work/flipped.exe" > "$work/check.txt" 2>&1; verify=$?
  "$wine_run" "$mkinstaller" -q --extract "Z:$work/flipped.exe" "Z:$work/Extracted$n" > "$work/extract.txt" 2>&1; extract=$?
  set -e
  [ "$code" -eq 2 ] || { cat "$work/flipped.log"; fail "$what: the installer's exit $code"; }
  [ -e "$work/Flipped$n" ] && fail "$what: the damaged copy installed something"
  [ "$verify" -eq 1 ] || { cat "$work/check.txt"; fail "$what: --verify passed the damaged copy"; }
  [ "$extract" -eq 1 ] || { cat "$work/extract.txt"; fail "$what: --extract took the damaged copy"; }
  [ -e "$work/Extracted$n" ] && fail "$what: --extract wrote something"
  if [ "$what" = chunk ]; then
    grep -q "CRC-32 mismatch" "$work/flipped.log" || fail "no mismatch in the log"
  fi
done
echo "signed installer under Wine: ok"

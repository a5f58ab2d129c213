#!/usr/bin/env bash
# mkinstaller --winget as a vendor's pipeline runs it: the three manifest files are read back with a
# YAML parser and checked against the installer it wrote and the installer's switches and exit codes.
set -euo pipefail
mkinstaller=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

mkdir -p "$work/src"
printf 'client' > "$work/src/收银.exe"
head -c 89 /dev/zero > "$work/stub.exe"
"$mkinstaller" -q --product-name 收银 --publisher '某某 科技' --licence-url https://example.com/licence \
  --product-version 3.2.0 --stub "$work/stub.exe" -o "$work/setup.exe" \
  --winget "$work/winget" --winget-url https://example.com/setup.exe "$work/src"
sha=$(sha256sum "$work/setup.exe" | cut -d' ' -f1 | tr a-f A-F)

/usr/bin/python3 - "$work/winget" "$sha" <<'PY'
import os, sys, yaml
folder, sha = sys.argv[1], sys.argv[2]
ident = "某某科技.收银"
names = sorted(os.listdir(folder))
assert names == sorted([ident + ".yaml", ident + ".installer.yaml", ident + ".locale.zh-CN.yaml"]), names
load = lambda name: yaml.safe_load(open(os.path.join(folder, name), encoding="utf-8"))
version, installer, locale = load(ident + ".yaml"), load(ident + ".installer.yaml"), load(ident + ".locale.zh-CN.yaml")
for manifest, kind in ((version, "version"), (installer, "installer"), (locale, "defaultLocale")):
    assert manifest["PackageIdentifier"] == ident, manifest
    assert manifest["PackageVersion"] == "3.2.0", manifest
    assert manifest["ManifestType"] == kind and manifest["ManifestVersion"] == "1.10.0", manifest
assert version["DefaultLocale"] == "zh-CN"
assert installer["InstallerType"] == "exe" and installer["Scope"] == "machine"
assert installer["InstallerSwitches"] == {"Silent": "/S", "SilentWithProgress": "/S",
                                          "InstallLocation": "/D=<INSTALLPATH>", "Log": "/LOG=<LOGPATH>"}
codes = {c["InstallerReturnCode"]: c["ReturnResponse"] for c in installer["ExpectedReturnCodes"]}
assert codes == {1: "invalidParameter", 2: "contactSupport", 3: "packageInUseByApplication", 4: "diskFull",
                 5: "contactSupport", 6: "fileInUse", 7: "installInProgress"}, codes
assert installer["ProductCode"] == "收银"
[only] = installer["Installers"]
assert only == {"Architecture": "x64", "InstallerUrl": "https://example.com/setup.exe", "InstallerSha256": sha}, only
assert locale["Publisher"] == "某某 科技" and locale["PackageName"] == "收银"
assert locale["LicenseUrl"] == "https://example.com/licence" and locale["ShortDescription"] == "收银"
print("winget manifests read back: ok")
PY

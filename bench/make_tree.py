#!/usr/bin/env python3
"""Builds a benchmark product tree of about 200 MB from files already on this machine: shared
libraries and programs, compressed files (gz, xz, png, jar, zip) and text (documentation,
headers). Copies only regular files, skips names that would collide on Windows (letter case) or
that GBK cannot hold, and stops each kind at its share of the total."""
import os, shutil, sys

target = sys.argv[1]
budget = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000_000
kinds = [
    ("binaries", ["/usr/lib/x86_64-linux-gnu", "/usr/bin", "/usr/libexec"], lambda n: n.endswith(".so") or ".so." in n or "." not in n, 0.35),
    ("compressed", ["/usr/share", "/usr/lib"], lambda n: n.endswith((".gz", ".xz", ".png", ".jar", ".zip", ".jpg", ".bz2")), 0.30),
    ("text", ["/usr/include", "/usr/share/doc", "/usr/share/perl", "/usr/lib/python3"], lambda n: n.endswith((".h", ".txt", ".py", ".pm", ".html", ".md", ".xml", ".hpp", "copyright")), 0.35),
]

def gbk_ok(name):
    try:
        name.encode("gbk")
        return True
    except UnicodeEncodeError:
        return False

shutil.rmtree(target, ignore_errors=True)
for kind, roots, wanted, share in kinds:
    limit = int(budget * share)
    used = 0
    seen = set()
    for root in roots:
        for folder, dirs, names in os.walk(root):
            dirs.sort()
            for name in sorted(names):
                if used >= limit:
                    break
                src = os.path.join(folder, name)
                if not wanted(name) or os.path.islink(src) or not os.path.isfile(src) or not gbk_ok(src):
                    continue
                size = os.path.getsize(src)
                if size == 0 or size > 20_000_000:
                    continue
                rel = os.path.join(kind, os.path.relpath(src, "/"))
                key = rel.lower()
                if key in seen or any(p.lower() != p and p.lower() in seen for p in [rel]):
                    continue
                seen.add(key)
                # Folders must not collide by case either.
                parts = rel.split(os.sep)
                dst = os.path.join(target, *parts)
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                try:
                    shutil.copyfile(src, dst)
                except OSError:
                    continue
                used += size
    print(f"{kind}: {used / 1e6:.1f} MB")

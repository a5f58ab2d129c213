#!/usr/bin/env python3
"""Builds the reference product tree of the install benchmark from files already on this machine:
about 208 MB in about 2,900 files, laid out like a point-of-sale product - a Java runtime whose
largest file is a 72.5 MB runtime image, jars, shared libraries, images, web files and documents.
Copies only regular files, skips names that would collide on Windows (letter case) or that GBK
cannot hold, and stops each kind at its share of the bytes and of the files. DATABASE_BYTES adds a
bundled database in db/: table files of up to 256 MiB made of this machine's shared libraries, so
that it compresses like binary data (a product larger than the reference tree).

    python3 bench/make_tree.py TARGET [TOTAL_BYTES] [DATABASE_BYTES]"""
import glob, os, shutil, sys

target = sys.argv[1]
budget = int(sys.argv[2]) if len(sys.argv) > 2 else 208_000_000
database = int(float(sys.argv[3])) if len(sys.argv) > 3 else 0
runtime_image = 72_500_000

# (folder in the product, source roots, wanted, share of the bytes beside the runtime image, files)
kinds = [
    ("jre7", sorted(glob.glob("/usr/lib/jvm/java-17-openjdk-amd64")), lambda n: n != "modules", 0.12, 320),
    ("jars", ["/usr/share/java", "/usr/lib/jvm", "/usr/share/maven-repo", "/usr/lib/google-cloud-sdk"], lambda n: n.endswith(".jar"), 0.22, 260),
    ("lib", ["/usr/lib/x86_64-linux-gnu"], lambda n: n.endswith(".so") or ".so." in n, 0.26, 420),
    ("images", ["/usr/share"], lambda n: n.endswith((".png", ".jpg", ".gif", ".ico")), 0.06, 1200),
    ("web", ["/usr/share/doc", "/usr/share/javascript", "/usr/lib/python3", "/usr/share"], lambda n: n.endswith((".html", ".js", ".css", ".xml", ".json")), 0.14, 800),
    ("docs", ["/usr/share/doc", "/usr/share/common-licenses", "/usr/include"], lambda n: n.endswith((".txt", ".md", ".h", "copyright", ".gz")), 0.20, 800),
]

def gbk_ok(name):
    try:
        name.encode("gbk")
        return True
    except UnicodeEncodeError:
        return False

shutil.rmtree(target, ignore_errors=True)
os.makedirs(os.path.join(target, "jre7", "lib"))
# The runtime image: the start of a real one, so it compresses as such a file does.
modules = sorted(glob.glob("/usr/lib/jvm/*/lib/modules"))
with open(os.path.join(target, "jre7", "lib", "modules"), "wb") as out:
    left = runtime_image
    for source in modules:
        with open(source, "rb") as f:
            while left > 0:
                block = f.read(min(left, 1 << 20))
                if not block:
                    break
                out.write(block)
                left -= len(block)
rest = budget - runtime_image
seen = set()
for kind, roots, wanted, share, max_files in kinds:
    limit = int(rest * share)
    used = files = 0
    for root in roots:
        for folder, dirs, names in os.walk(root):
            dirs.sort()
            for name in sorted(names):
                if used >= limit or files >= max_files:
                    break
                src = os.path.join(folder, name)
                if not wanted(name) or os.path.islink(src) or not os.path.isfile(src) or not gbk_ok(src):
                    continue
                size = os.path.getsize(src)
                if size == 0 or size > min(20_000_000, limit - used + 100_000):
                    continue
                rel = os.path.join(kind, os.path.relpath(src, root if kind == "jre7" else "/"))
                # Names and folders must not collide by case.
                key = rel.lower()
                if key in seen:
                    continue
                seen.add(key)
                dst = os.path.join(target, rel)
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                try:
                    shutil.copyfile(src, dst)
                except OSError:
                    continue
                used += size
                files += 1
    print(f"{kind}: {used / 1e6:.1f} MB in {files} files")

if database > 0:
    tables = os.path.join(target, "db")
    os.makedirs(tables)
    sources = sorted(os.path.join(d, n) for d, _, names in os.walk("/usr/lib/x86_64-linux-gnu") for n in names
                     if os.path.isfile(os.path.join(d, n)) and not os.path.islink(os.path.join(d, n)))
    table, left, out, i = 0, database, None, 0
    while left > 0:
        if out is None:
            out, room = open(os.path.join(tables, f"table{table:02d}.dat"), "wb"), min(256 << 20, left)
        with open(sources[i % len(sources)], "rb") as f:
            data = f.read(room)
        i += 1
        out.write(data)
        room -= len(data)
        left -= len(data)
        if room <= 0:
            out.close()
            out, table = None, table + 1
    if out:
        out.close()
    print(f"db: {database / 1e6:.1f} MB in {table + (1 if out else 0)} files")

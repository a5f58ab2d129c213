#!/usr/bin/env python3
"""Measures, on the reference tree, what the installer's size would gain from each lever that keeps
the chunks decodable in parallel: how the LZMA files are ordered, LZMA's settings, the x86 branch
filter, and LZMA chunks instead of deflate for the jars, pictures and archives. Uses Python's own
LZMA and zlib (lc + lp is at most 4 there, so lc 3 stands in for the writer's 6): the figures are
for comparing levers with each other, not the installer's bytes.

    python3 bench/size_levers.py TREE      (TREE from bench/make_tree.py)"""
import hashlib, lzma, os, sys, zlib
from multiprocessing import Pool

CHUNKS = 16
DICTIONARY = 2 << 20


def tree_files(root):
    """Every file in tree order, split by the reference tree's folders much as the writer's
    classification splits them: those that deflate suits (already compressed: the jars, the
    pictures, .gz) and the rest, with exact copies left out of the first."""
    compressed, plain, seen = [], [], set()
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            if os.path.relpath(path, root).startswith(("jars", "images")) or name.endswith(".gz"):
                digest = hashlib.sha256(open(path, "rb").read()).digest()
                if digest not in seen:
                    seen.add(digest)
                    compressed.append(path)
            else:
                plain.append(path)
    return compressed, plain


def extension(path):
    name = os.path.basename(path)
    return ".so" if ".so" in name else (os.path.splitext(name)[1] or name)


def split(paths, count):
    """Runs of about equal bytes, in the given order."""
    total = sum(os.path.getsize(p) for p in paths)
    runs, run, size = [], [], 0
    for path in paths:
        run.append(path)
        size += os.path.getsize(path)
        if size >= total * (len(runs) + 1) / count and len(runs) < count - 1:
            runs.append(run)
            run = []
    return runs + [run]


def lzma_size(job):
    paths, options, branch_filter = job
    data = b"".join(open(p, "rb").read() for p in paths)
    filters = ([{"id": lzma.FILTER_X86}] if branch_filter else []) + [dict(id=lzma.FILTER_LZMA1, **options)]
    return len(lzma.compress(data, format=lzma.FORMAT_RAW, filters=filters))


def deflate_size(path):
    return len(zlib.compress(open(path, "rb").read(), 6))


def main():
    compressed, plain = tree_files(sys.argv[1])
    base = dict(dict_size=DICTIONARY, lc=3, lp=0, pb=2, mf=lzma.MF_BT4, nice_len=64, mode=lzma.MODE_NORMAL)
    plain_levers = [
        ("tree order", plain, base, False),
        ("sorted by extension", sorted(plain, key=lambda p: (extension(p), p)), base, False),
        ("273 fast bytes", plain, dict(base, nice_len=273), False),
        ("lc 4", plain, dict(base, lc=4), False),
        ("x86 branch filter", plain, base, True),
        ("8 MiB dictionary", plain, dict(base, dict_size=8 << 20), False),
    ]
    with Pool() as pool:
        print(f"LZMA files: {len(plain)}, {sum(map(os.path.getsize, plain)):,} bytes in {CHUNKS} chunks")
        for label, order, options, branch_filter in plain_levers:
            size = sum(pool.map(lzma_size, [(run, options, branch_filter) for run in split(order, CHUNKS)]))
            print(f"  {label}: {size:,}", flush=True)
        print(f"deflate files (copies left out): {len(compressed)}, {sum(map(os.path.getsize, compressed)):,} bytes")
        print(f"  deflate, level 6, each file: {sum(pool.map(deflate_size, compressed)):,}")
        for count in (4, 8):
            size = sum(pool.map(lzma_size, [(run, base, False) for run in split(compressed, count)]))
            print(f"  LZMA in {count} chunks: {size:,}", flush=True)


if __name__ == "__main__":
    main()

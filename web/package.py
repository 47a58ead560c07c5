#!/usr/bin/env python3
"""Makes build-web/ ready to serve: the game's three files under names that carry a hash of their
content (so a server may let browsers keep them for a year), the page pointed at those names, a
service worker that keeps every file of this build for offline play, and gzip and Brotli copies
of each file beside it for servers that send them as they are.

  package.py BUILD_DIR SOURCE_WEB_DIR
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

HASHED = ["tarpeth.js", "tarpeth.wasm", "tarpeth.data"]
PLAIN = ["index.html", "sw.js", "manifest.webmanifest", "icon-192.png", "icon-512.png"]
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest")
HASH_NAME = re.compile(r"^tarpeth\.[0-9a-f]{12}\.(js|wasm|data)$")


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()[:12]


def compress(path):
    """path.gz and path.br beside path, unless they are newer than it already."""
    mtime = os.path.getmtime(path)
    gz, br = path + ".gz", path + ".br"
    if not (os.path.exists(gz) and os.path.getmtime(gz) >= mtime):
        with open(path, "rb") as src, gzip.GzipFile(gz, "wb", compresslevel=9, mtime=0) as out:
            shutil.copyfileobj(src, out)
    if shutil.which("brotli") and not (os.path.exists(br) and os.path.getmtime(br) >= mtime):
        subprocess.run(["brotli", "-f", "-q", "11", "-o", br, path], check=True)


def main():
    build, web = sys.argv[1], sys.argv[2]
    names = {}
    for name in HASHED:
        stem, ext = os.path.splitext(name)
        hashed = f"{stem}.{digest(os.path.join(build, name))}{ext}"
        names[name] = hashed
        target = os.path.join(build, hashed)
        if not os.path.exists(target):
            shutil.copyfile(os.path.join(build, name), target)
    # Older builds' files go (and their compressed copies).
    keep = set(names.values())
    for f in os.listdir(build):
        base = f[:-3] if f.endswith((".gz", ".br")) else f
        if HASH_NAME.match(base) and base not in keep:
            os.remove(os.path.join(build, f))

    version = hashlib.sha256(json.dumps(names, sort_keys=True).encode()).hexdigest()[:12]
    with open(os.path.join(web, "index.html")) as f:
        page = f.read()
    page = page.replace('"@TARPETH_FILES@"', json.dumps(names))
    with open(os.path.join(build, "index.html"), "w") as f:
        f.write(page)
    with open(os.path.join(web, "sw.js")) as f:
        worker = f.read()
    files = ["./", "index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png"] + sorted(keep)
    worker = worker.replace('"@TARPETH_VERSION@"', json.dumps(version)).replace('"@TARPETH_FILES@"',
                                                                             json.dumps(files))
    with open(os.path.join(build, "sw.js"), "w") as f:
        f.write(worker)

    for f in sorted(keep) + PLAIN:
        path = os.path.join(build, f)
        if os.path.exists(path) and f.endswith(COMPRESSED):
            compress(path)
    print(f"web: packaged version {version}: " + ", ".join(sorted(keep)))


if __name__ == "__main__":
    main()

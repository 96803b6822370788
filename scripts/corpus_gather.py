#!/usr/bin/env python3
"""Gathers every PPD the installed printer drivers ship into one folder.

Sources, as CUPS's driver daemon finds them:
  - compressed PPD archives in /usr/lib/cups/driver: a script holding a
    JSON index and one xz stream of all PPDs end to end. Each archive is
    unpacked once, streaming, instead of once per PPD as its own 'cat' does;
  - other driver programs there ('PROG list', then 'PROG cat URI' for each);
  - .drv sources in /usr/share/cups/drv, compiled with ppdc;
  - plain or gzip'd files under /usr/share/ppd and /usr/share/cups/model.

Identical PPDs are kept once. The folder gets:
  ppds/...      one file per distinct PPD
  list.txt      their paths relative to the folder, one per line
  manifest.tsv  path, sha256, every origin that produced those bytes
  problems.txt  sources that could not be read (reported, not fatal)
  stamp         what the sources looked like; a later run with the same
                sources and the same gatherer leaves the folder alone
"""

import argparse
import base64
import concurrent.futures
import gzip
import hashlib
import json
import lzma
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

DRIVER_DIR = "/usr/lib/cups/driver"
DRV_DIR = "/usr/share/cups/drv"
PPD_DIRS = ["/usr/share/ppd", "/usr/share/cups/model"]
# Driver programs that query the network for printers; they ship no PPDs.
NETWORK_DRIVERS = ("driverless", "driverless-fax")
ARCHIVE_INDEX = re.compile(rb'^ppds_compressed_b64 = b"([A-Za-z0-9+/=]*)"', re.M)
PROGRAM_TIMEOUT = 120


class Corpus:
    """Writes distinct PPDs and remembers where each one came from."""

    def __init__(self, out):
        self.out = out
        self.ppd_root = os.path.join(out, "ppds")
        self.by_hash = {}     # sha256 -> index into self.entries
        self.entries = []     # [relative path, sha256, [origins]]
        self.taken = set()
        self.problems = []
        self.total = 0

    def add(self, source, name, data):
        self.total += 1
        digest = hashlib.sha256(data).hexdigest()
        origin = f"{source}:{name}"
        if digest in self.by_hash:
            self.entries[self.by_hash[digest]][2].append(origin)
            return
        rel = self._unique_path(source, name)
        path = os.path.join(self.ppd_root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        self.by_hash[digest] = len(self.entries)
        self.entries.append([rel, digest, [origin]])

    def problem(self, text):
        self.problems.append(text)
        print(f"corpus-gather: {text}", file=sys.stderr)

    def _unique_path(self, source, name):
        # Names come from archive indexes and driver URIs: keep them readable
        # but never let them climb out of the folder.
        parts = [p for p in re.split(r"[/:]+", name) if p not in ("", ".", "..")]
        clean = "/".join(re.sub(r"[^A-Za-z0-9._+-]", "_", p) for p in parts) or "unnamed"
        rel = f"{re.sub(r'[^A-Za-z0-9._+-]', '_', source)}/{clean}"
        candidate, n = rel, 1
        while candidate in self.taken:
            n += 1
            candidate = f"{rel}~{n}"
        self.taken.add(candidate)
        return candidate

    def write_lists(self):
        with open(os.path.join(self.out, "list.txt"), "w") as f:
            for rel, _, _ in self.entries:
                f.write(f"ppds/{rel}\n")
        with open(os.path.join(self.out, "manifest.tsv"), "w") as f:
            for rel, digest, origins in self.entries:
                f.write("\t".join([rel, digest] + origins) + "\n")
        with open(os.path.join(self.out, "problems.txt"), "w") as f:
            f.writelines(p + "\n" for p in self.problems)


def archive_index(path):
    """The decoded index of a compressed PPD archive, or None for a program."""
    with open(path, "rb") as f:
        text = f.read()
    match = ARCHIVE_INDEX.search(text)
    if not match:
        return None
    return json.loads(lzma.decompress(base64.b64decode(match.group(1))))


def unpack_archive(corpus, source, index):
    """Streams the archive's xz blob once, cutting out every PPD in order."""
    blob = base64.b64decode(index.pop("ARCHIVE"))
    entries = sorted((v[0], v[1], k) for k, v in index.items())
    decompressor = lzma.LZMADecompressor()
    pending = blob
    buffer = bytearray()
    base = 0  # archive offset of buffer[0]
    for start, length, key in entries:
        while base + len(buffer) < start + length and not decompressor.eof:
            buffer += decompressor.decompress(pending, max_length=16 << 20)
            pending = b""
        if base + len(buffer) < start + length:
            corpus.problem(f"{source}: {key} lies beyond the end of the archive")
            continue
        # Entries are sorted by start: nothing before this one is needed again.
        del buffer[: start - base]
        base = start
        name = key[2:] if key.startswith("0/") else key
        corpus.add(source, name, bytes(buffer[:length]))


def run_driver_program(corpus, path, jobs):
    source = os.path.basename(path)
    try:
        listing = subprocess.run([path, "list"], capture_output=True, timeout=PROGRAM_TIMEOUT)
    except (OSError, subprocess.TimeoutExpired) as e:
        corpus.problem(f"{source}: 'list' failed: {e}")
        return
    uris = []
    for line in listing.stdout.decode("utf-8", "replace").splitlines():
        match = re.match(r'\s*"([^"]+)"', line)
        if match:
            uris.append(match.group(1))

    def cat(uri):
        try:
            done = subprocess.run([path, "cat", uri], capture_output=True, timeout=PROGRAM_TIMEOUT)
            return uri, done.returncode, done.stdout
        except (OSError, subprocess.TimeoutExpired) as e:
            return uri, str(e), b""

    # The programs wait more than they compute: run a few at once.
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for uri, status, data in pool.map(cat, uris):
            if status != 0 or not data:
                corpus.problem(f"{source}: 'cat {uri}' failed ({status})")
                continue
            name = uri.split(":", 1)[1] if ":" in uri else uri
            corpus.add(source, name, data)


def compile_drv(corpus, path):
    source = "drv"
    with tempfile.TemporaryDirectory() as tmp:
        try:
            done = subprocess.run(["ppdc", "-d", tmp, path], capture_output=True,
                                  timeout=PROGRAM_TIMEOUT)
        except (OSError, subprocess.TimeoutExpired) as e:
            corpus.problem(f"{path}: ppdc failed: {e}")
            return
        if done.returncode != 0:
            corpus.problem(f"{path}: ppdc exited {done.returncode}: "
                           f"{done.stderr.decode('utf-8', 'replace').strip()[:300]}")
        drv = os.path.basename(path)
        for root, _, files in sorted(os.walk(tmp)):
            for file in sorted(files):
                full = os.path.join(root, file)
                with open(full, "rb") as f:
                    corpus.add(source, f"{drv}/{os.path.relpath(full, tmp)}", f.read())


def read_ppd_file(corpus, path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        try:
            data = gzip.decompress(data)
        except (OSError, EOFError) as e:
            corpus.problem(f"{path}: bad gzip data: {e}")
            return
    corpus.add("share", path.lstrip("/"), data)


def sources_fingerprint():
    """Names, sizes and times of every source file, and this script's text."""
    h = hashlib.sha256()
    with open(os.path.abspath(__file__), "rb") as f:
        h.update(f.read())
    for top in [DRIVER_DIR, DRV_DIR] + PPD_DIRS:
        for root, dirs, files in os.walk(top, followlinks=True):
            dirs.sort()
            for file in sorted(files):
                full = os.path.join(root, file)
                try:
                    st = os.stat(full)
                except OSError:
                    continue
                h.update(f"{full}\0{st.st_size}\0{st.st_mtime_ns}\n".encode())
    return h.hexdigest()


def gather(out, jobs):
    corpus = Corpus(out)
    os.makedirs(corpus.ppd_root)
    started = time.monotonic()

    if os.path.isdir(DRIVER_DIR):
        for name in sorted(os.listdir(DRIVER_DIR)):
            path = os.path.join(DRIVER_DIR, name)
            if name in NETWORK_DRIVERS or not os.access(path, os.X_OK) or os.path.isdir(path):
                continue
            index = archive_index(path)
            if index is not None:
                unpack_archive(corpus, name, index)
            else:
                run_driver_program(corpus, path, jobs)
            print(f"corpus-gather: {name} done at {time.monotonic() - started:.0f} s, "
                  f"{len(corpus.entries)} distinct so far", file=sys.stderr)

    if os.path.isdir(DRV_DIR):
        for name in sorted(os.listdir(DRV_DIR)):
            if name.endswith(".drv"):
                compile_drv(corpus, os.path.join(DRV_DIR, name))

    for top in PPD_DIRS:
        for root, dirs, files in os.walk(top, followlinks=True):
            dirs.sort()
            for file in sorted(files):
                read_ppd_file(corpus, os.path.join(root, file))

    corpus.write_lists()
    size = sum(os.path.getsize(os.path.join(corpus.ppd_root, e[0])) for e in corpus.entries)
    print(f"corpus-gather: {len(corpus.entries)} distinct PPDs ({size / 1e6:.0f} MB) "
          f"from {corpus.total} files in {time.monotonic() - started:.0f} s, "
          f"{len(corpus.problems)} problems", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description="Gather the PPDs of the installed printer drivers.")
    parser.add_argument("out", help="folder to fill (replaced when the sources changed)")
    parser.add_argument("--jobs", type=int, default=4, help="driver programs run at once")
    parser.add_argument("--force", action="store_true", help="gather again even if up to date")
    args = parser.parse_args()

    out = os.path.abspath(args.out)
    stamp_path = os.path.join(out, "stamp")
    fingerprint = sources_fingerprint()
    if not args.force and os.path.exists(stamp_path):
        with open(stamp_path) as f:
            if f.read().strip() == fingerprint:
                print(f"corpus-gather: {out} is up to date", file=sys.stderr)
                return 0
    # Build beside the target and swap it in, so an interrupted run never
    # leaves a half-filled folder that looks complete.
    parent = os.path.dirname(out)
    os.makedirs(parent, exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".corpus-", dir=parent)
    try:
        gather(staging, args.jobs)
        with open(os.path.join(staging, "stamp"), "w") as f:
            f.write(fingerprint + "\n")
        if os.path.exists(out):
            shutil.rmtree(out)
        os.rename(staging, out)
    except BaseException:
        shutil.rmtree(staging, ignore_errors=True)
        raise
    return 0


if __name__ == "__main__":
    sys.exit(main())

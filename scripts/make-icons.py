#!/usr/bin/env python3
"""Draws the quick-access pane's 32x32 icons (plain PNG, no imaging library)
into the bundle's Contents/Resources/icons/ and writes their lookup file."""
import os, struct, zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "share", "orlixpde",
                    "OrlixFeatures.plugin", "Contents", "Resources", "icons")
N = 32
INK = (60, 84, 120, 255)
PAPER = (250, 250, 250, 255)
ACCENT = (214, 110, 40, 255)
CLEAR = (0, 0, 0, 0)


def png(path, pixels):
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def canvas():
    return [[CLEAR] * N for _ in range(N)]


def rect(px, x0, y0, x1, y1, fill=PAPER, line=INK):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            px[y][x] = line if edge else fill


def hline(px, x0, x1, y, c=INK):
    for x in range(x0, x1 + 1):
        px[y][x] = c


def vline(px, x, y0, y1, c=INK):
    for y in range(y0, y1 + 1):
        px[y][x] = c


def page(px, x0=8, y0=4, x1=23, y1=27, lines=True):
    rect(px, x0, y0, x1, y1)
    if lines:
        for y in range(y0 + 5, y1 - 3, 4):
            hline(px, x0 + 3, x1 - 3, y, (170, 180, 195, 255))


def icon_duplex(binding):
    px = canvas()
    page(px, 3, 6, 16, 27)
    page(px, 15, 4, 28, 25)
    if binding == "long":
        vline(px, 15, 6, 25, ACCENT); vline(px, 16, 6, 25, ACCENT)
    elif binding == "short":
        hline(px, 15, 28, 4, ACCENT); hline(px, 15, 28, 5, ACCENT)
    return px


def icon_single():
    px = canvas(); page(px); return px


def icon_media():
    px = canvas()
    for k in range(3):
        rect(px, 4 + k * 3, 16 - k * 5, 27 - k * 3, 27 - k * 5)
    return px


def icon_transparency():
    px = canvas()
    rect(px, 6, 4, 25, 27, fill=(205, 228, 245, 160))
    for k in range(4):
        for d in range(6):
            if 10 + d + k * 3 < 24:
                px[8 + d][10 + d + k * 3] = (255, 255, 255, 255)
    return px


def icon_staple():
    px = canvas(); page(px)
    for d in range(6):
        px[7 + d][10 + d] = ACCENT; px[7 + d][11 + d] = ACCENT
    return px


def icon_stack():
    px = canvas()
    rect(px, 4, 14, 21, 27); rect(px, 10, 4, 27, 17)
    return px


def icon_note():
    px = canvas(); page(px)
    hline(px, 11, 20, 22, ACCENT); hline(px, 11, 17, 18, ACCENT)
    return px


def icon_account():
    px = canvas()
    rect(px, 4, 9, 27, 24)
    for x in (8, 12, 16, 20):
        rect(px, x, 14, x + 2, 18, fill=ACCENT, line=ACCENT)
    return px


def icon_pagesize():
    px = canvas(); page(px, 9, 3, 22, 28, lines=False)
    vline(px, 5, 3, 28, ACCENT); hline(px, 9, 22, 30, ACCENT)
    return px


def icon_color():
    px = canvas()
    for (cx, cy, col) in ((12, 12, (0, 160, 220, 255)), (20, 12, (220, 0, 140, 255)), (16, 19, (240, 210, 0, 255))):
        for y in range(N):
            for x in range(N):
                if (x - cx) ** 2 + (y - cy) ** 2 <= 36:
                    px[y][x] = col
    return px


def icon_copies():
    px = canvas()
    page(px, 4, 8, 19, 29); page(px, 12, 2, 27, 23)
    return px


icons = {
    "color.png": icon_color(), "copies.png": icon_copies(),
    "duplex-off.png": icon_single(), "duplex-long.png": icon_duplex("long"),
    "duplex-short.png": icon_duplex("short"), "media.png": icon_media(),
    "transparency.png": icon_transparency(), "staple.png": icon_staple(),
    "offset.png": icon_stack(), "note.png": icon_note(), "account.png": icon_account(),
    "pagesize.png": icon_pagesize(),
}
os.makedirs(HERE, exist_ok=True)
for name, px in icons.items():
    png(os.path.join(HERE, name), px)

lookup = """1,VXDuplex,None,icons/duplex-off.png
2,VXDuplex,DuplexNoTumble,icons/duplex-long.png
3,VXDuplex,DuplexTumble,icons/duplex-short.png
4,MediaType,Transparency,icons/transparency.png
5,MediaType,icons/media.png
6,VXStaple,icons/staple.png
7,VXOffsetStackingForLongJobs,icons/offset.png
8,VXOffsetStack,icons/offset.png
9,Notes1,icons/note.png
10,Notes2,icons/note.png
11,VXAcctID,icons/account.png
12,VXDeptPassword,icons/account.png
13,PageSize,icons/pagesize.png
14,InputSlot,icons/media.png
15,VX_PAPER_ORIENTATION,icons/pagesize.png
16,VXColorMode,icons/color.png
17,VXCopies,icons/copies.png
18,VXCollate,icons/copies.png
19,VXDuplex,icons/duplex-off.png
"""
with open(os.path.join(HERE, "lookup.csv"), "w") as f:
    f.write(lookup)

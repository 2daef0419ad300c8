#!/usr/bin/env python3
"""Writes the game's page folder next to the built dominoes.js, .wasm and .data.

usage: make_page.py PAGE_SOURCES OUT_DIR
       make_page.py --icon SIZE OUT_PNG   (the same icon alone, for the desktop window)

Copies the page (index.html, page.css, page.js, sw.js) from PAGE_SOURCES, writes the web app
manifest and draws its icons, puts the bundle's sizes into page.js for the loading bar, and
the page's own words (the "page." entries of the game's string tables, one a language) for
what it says before and around the game, and the build's version and file list into sw.js
for the offline copy, and writes a gzip copy of every file beside it for servers that send
those as they are.
"""

import gzip
import hashlib
import json
import math
import struct
import sys
import zlib
from pathlib import Path

NAME = "Domino Rush"
BACKGROUND = (43, 45, 66)
ACCENT = (245, 166, 35)
PAGE_FILES = ["index.html", "page.css", "page.js", "sw.js"]
GAME_FILES = ["dominoes.js", "dominoes.wasm", "dominoes.data"]
ICON_SIZES = [192, 512]
STRINGS = Path(__file__).resolve().parents[2] / "assets" / "Strings"


def png(width, height, rows):
    """A truecolour PNG from rows of (r, g, b) tuples."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rounded_box(px, py, cx, cy, hw, hh, radius):
    """Signed distance from a point to a rounded rectangle (negative inside)."""
    qx = abs(px - cx) - hw + radius
    qy = abs(py - cy) - hh + radius
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def draw_icon(size):
    """A white domino standing tilted on the game's dark blue, with an orange tile behind:
    drawn with distances so the edges are smooth at any size. The domino stays inside the
    middle 80%, so the icon also serves as a maskable one."""
    s = size / 512.0
    angle = math.radians(-14)
    ca, sa = math.cos(angle), math.sin(angle)
    pips = [(-40, -120), (40, -120), (0, -80), (-40, -40), (40, -40),
            (-40, 50), (40, 130), (0, 90)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = (x + 0.5) / s - 256, (y + 0.5) / s - 256
            colour = BACKGROUND
            tile = rounded_box(px, py, 0, 0, 170, 170, 60) * s
            colour = mix(colour, ACCENT, coverage(tile))
            # into the domino's own frame
            dx, dy = ca * px + sa * py, -sa * px + ca * py
            body = rounded_box(dx, dy, 0, 0, 88, 176, 24) * s
            colour = mix(colour, (250, 250, 250), coverage(body))
            if body < 0:
                line = (abs(dy) - 5) * s
                colour = mix(colour, (40, 40, 50), coverage(line) * coverage(abs(dx) * s - 64 * s))
                for cx, cy in pips:
                    colour = mix(colour, (40, 40, 50), coverage((math.hypot(dx - cx, dy - cy) - 15) * s))
            row.append(colour)
        rows.append(row)
    return png(size, size, rows)


def coverage(distance):
    return min(max(0.5 - distance, 0.0), 1.0)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def between(text, marker, value):
    """Replaces what lies between a pair of /*MARKER*/ comments."""
    tag = "/*" + marker + "*/"
    start = text.index(tag)
    end = text.index(tag, start + len(tag))
    return text[:start] + value + text[end + len(tag):]


def page_words():
    """{language: {key: words}} of the string tables' "page." entries, in the tables' order, so
    the first is the one a language falls back to."""
    languages = json.loads((STRINGS / "Languages.json").read_text(encoding="utf-8"))
    words = {}
    for language in languages:
        table = json.loads((STRINGS / f"{language}.json").read_text(encoding="utf-8"))["strings"]
        words[language] = {k: v for k, v in table.items() if k.startswith("page.")}
    return words


def write_if_changed(path, data):
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--icon":
        write_if_changed(Path(sys.argv[3]), draw_icon(int(sys.argv[2])))
        return
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sources, out = Path(sys.argv[1]), Path(sys.argv[2])
    for name in GAME_FILES:
        if not (out / name).exists():
            sys.exit(f"make_page.py: {out / name} is missing")

    page = {}
    for name in ICON_SIZES:
        icon = out / f"icon-{name}.png"
        script = Path(__file__)
        if not icon.exists() or icon.stat().st_mtime < script.stat().st_mtime:
            icon.write_bytes(draw_icon(name))
        page[icon.name] = icon.read_bytes()
    page["manifest.webmanifest"] = json.dumps({
        "name": NAME,
        "short_name": NAME,
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "portrait",
        "background_color": "#%02x%02x%02x" % BACKGROUND,
        "theme_color": "#%02x%02x%02x" % BACKGROUND,
        "icons": [{"src": f"icon-{n}.png", "sizes": f"{n}x{n}", "type": "image/png",
                   "purpose": "any maskable"} for n in ICON_SIZES],
    }, indent=2).encode() + b"\n"

    sizes = {"wasm": (out / "dominoes.wasm").stat().st_size,
             "data": (out / "dominoes.data").stat().st_size}
    for name in PAGE_FILES:
        text = (sources / name).read_text(encoding="utf-8")
        if name == "page.js":
            text = between(text, "BUNDLE", json.dumps(sizes))
            text = between(text, "WORDS", json.dumps(page_words(), ensure_ascii=False))
        page[name] = text.encode("utf-8")

    # The version covers everything the worker would cache, so any change makes a new one.
    files = sorted(set(page) - {"sw.js"}) + GAME_FILES
    version = hashlib.sha256()
    for name in files:
        version.update(name.encode())
        version.update(page[name] if name in page else (out / name).read_bytes())
    sw = page["sw.js"].decode()
    sw = between(sw, "VERSION", json.dumps(version.hexdigest()[:16]))
    sw = between(sw, "FILES", json.dumps(["./"] + files))
    page["sw.js"] = sw.encode()

    for name, data in page.items():
        write_if_changed(out / name, data)
    (out / "sw.js").touch()  # the build's stamp that the page is written
    for name in list(page) + GAME_FILES:
        if name.endswith(".png"):
            continue
        data = (out / name).read_bytes()
        write_if_changed(out / (name + ".gz"), gzip.compress(data, 9, mtime=0))


if __name__ == "__main__":
    main()

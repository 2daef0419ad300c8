#!/usr/bin/env python3
"""Writes the UI's faces, cut down to the characters the game can show.

    subset_fonts.py STRINGS_DIR OUT_DIR REGULAR.ttf BOLD.ttf FALLBACK.ttf

The characters are printable ASCII (numbers and names the game fills in) and every character
of every string table in STRINGS_DIR. The regular and bold faces keep those they have; the
fallback face keeps those the other two lack (Japanese). OUT_DIR gets ui-regular.ttf,
ui-bold.ttf and ui-fallback.ttf. A character no face has stops the build, named with its
table and key.
"""
import json
import logging
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ASCII = {chr(c) for c in range(0x20, 0x7F)}


def table_characters(strings_dir):
    """{character: (file, key) of its first use} over every string table."""
    found = {}
    for name in sorted(os.listdir(strings_dir)):
        if not name.endswith(".json") or name == "Languages.json":
            continue
        path = os.path.join(strings_dir, name)
        with open(path, encoding="utf-8") as f:
            entries = json.load(f).get("strings", {})
        for key, value in entries.items():
            if key.startswith("page."):
                continue  # the web page's own words, drawn by the browser in its own fonts
            for ch in value:
                if ch != "\n":
                    found.setdefault(ch, (path, key))
    return found


def cut(source, keep, out):
    font = TTFont(source)
    options = subset.Options()
    options.layout_features = ["kern"]
    options.legacy_kern = True
    options.hinting = False
    options.desubroutinize = True
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(ch) for ch in keep))
    subsetter.subset(font)
    font.save(out)


def main():
    # Tables the subsetter has no rules for are dropped, which is what the game wants.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    strings_dir, out_dir, regular, bold, fallback = sys.argv[1:]
    uses = table_characters(strings_dir)
    wanted = ASCII | set(uses)
    cmaps = {path: set(map(chr, TTFont(path).getBestCmap())) for path in (regular, bold, fallback)}
    both = cmaps[regular] & cmaps[bold]
    missing = sorted(ch for ch in wanted if ch not in both and ch not in cmaps[fallback])
    if missing:
        for ch in missing:
            path, key = uses.get(ch, ("printable ASCII", ""))
            print(f"{path}: /strings/{key}: no face has U+{ord(ch):04X} {ch!r}", file=sys.stderr)
        sys.exit(1)
    os.makedirs(out_dir, exist_ok=True)
    cut(regular, wanted & cmaps[regular], os.path.join(out_dir, "ui-regular.ttf"))
    cut(bold, wanted & cmaps[bold], os.path.join(out_dir, "ui-bold.ttf"))
    cut(fallback, (wanted - both) & cmaps[fallback], os.path.join(out_dir, "ui-fallback.ttf"))


if __name__ == "__main__":
    main()

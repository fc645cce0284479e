#!/usr/bin/python3
"""Cuts the Noto CJK collections down to the characters the app's texts use.

Usage: subset-fonts.py OUT_DIR TEXT_ROOT...

Every character found in the text roots (the localisation table, templates,
scenes, settings and the program's own strings) is kept, with printable ASCII
and Latin-1 always. The collection keeps its four regional faces (Japanese,
Korean, simplified and traditional Chinese), each drawing its own glyph forms;
the faces share one glyph table, as in the full collection, so a face costs
only its character map. Layout tables go: the text renderer does no shaping.
The output has the input's file names, so the engine opens it unchanged.
"""
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

FONTS = ["/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
         "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"]
TEXT_SUFFIXES = (".json", ".cpp", ".h", ".txt", ".csv", ".script")


def used_characters(roots):
    chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in files:
                if not name.endswith(TEXT_SUFFIXES):
                    continue
                try:
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        text = f.read()
                except (UnicodeDecodeError, OSError):
                    continue
                chars.update(ord(c) for c in text if ord(c) >= 0x80)
                # JSON may spell characters as \\uXXXX escapes.
                chars.update(int(h, 16) for h in re.findall(r"\\u([0-9a-fA-F]{4})", text))
    return sorted(c for c in chars if c >= 0x20 and not 0xD800 <= c <= 0xDFFF)


def subset_collection(source, target, chars):
    collection = TTCollection(source)
    # The glyphs any face maps a kept character to: the same set in every face
    # keeps the shared glyph table identical, so it is stored once.
    glyphs = set([".notdef"])
    for font in collection.fonts:
        cmap = font.getBestCmap()
        glyphs.update(cmap[c] for c in chars if c in cmap)
    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "BASE", "VORG", "vhea", "vmtx", "DSIG"]
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = False
    for font in collection.fonts:
        subsetter = subset.Subsetter(options)
        subsetter.populate(glyphs=sorted(glyphs), unicodes=chars)
        subsetter.subset(font)
    tmp = target + ".tmp"
    collection.save(tmp, shareTables=True)
    os.replace(tmp, target)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out_dir, roots = sys.argv[1], sys.argv[2:]
    os.makedirs(out_dir, exist_ok=True)
    chars = used_characters(roots)
    for source in FONTS:
        target = os.path.join(out_dir, os.path.basename(source))
        subset_collection(source, target, chars)
        print("fonts: %s: %d characters, %d KB" % (os.path.basename(target), len(chars), os.path.getsize(target) // 1024))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the UI font cut down to the characters the game draws, for a smaller page download.

Keeps printable ASCII, Latin-1 and the common punctuation whatever the text says (the fallback
for a name or a message that is not in the files yet), plus every other character found in the
content and the source. Without fontTools the whole font is copied, so the page still draws text.

usage: subset-font.py FONT OUT SOURCE_ROOT
"""
import pathlib
import shutil
import sys


def characters(root: pathlib.Path) -> set[int]:
    found = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | set(range(0x2010, 0x2027)) | {0x2122, 0xFFFD}
    for folder, patterns in (("content", ("*.json",)), ("src", ("*.cpp", "*.h"))):
        for pattern in patterns:
            for path in (root / folder).rglob(pattern):
                found |= {ord(c) for c in path.read_text(encoding="utf-8", errors="ignore") if ord(c) > 0x7E}
    return found


def main() -> int:
    font, out, root = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    out.parent.mkdir(parents=True, exist_ok=True)
    try:
        from fontTools import subset
    except ImportError:
        print("subset-font: fontTools is missing (Debian: fonttools), shipping the whole font", file=sys.stderr)
        shutil.copyfile(font, out)
        return 0
    options = subset.Options()
    options.layout_features = ["kern", "liga"]
    options.hinting = False  # the game scales its text smoothly; hints only add bytes
    options.name_IDs = ["*"]
    loaded = subset.load_font(str(font), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(characters(root)))
    subsetter.subset(loaded)
    subset.save_font(loaded, str(out), options)
    return 0


if __name__ == "__main__":
    sys.exit(main())

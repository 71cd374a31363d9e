#!/usr/bin/env python3
"""Writes a small SQLite database whose table "t" has a b-tree in which every child pointer of
each interior page leads to one and the same next page: DEPTH interior pages of CELLS cells each
over a single leaf, so reading the table visits the leaf CELLS ** DEPTH times.

Usage: make-looping-btree.py OUT.db
"""
import os
import sqlite3
import struct
import sys

PAGE = 512
CELLS = 60
DEPTH = 10


def interior_page(child):
    """A table b-tree interior page (not page 1) whose cells and right-most pointer all lead to
    child."""
    cells = [struct.pack(">I", child) + bytes([key]) for key in range(1, CELLS + 1)]
    content = PAGE - sum(len(c) for c in cells)
    pointers, at, body = b"", content, b""
    for cell in cells:
        pointers += struct.pack(">H", at)
        at += len(cell)
        body += cell
    header = struct.pack(">BHHHBI", 0x05, 0, CELLS, content, 0, child)
    page = header + pointers
    return page + bytes(content - len(page)) + body


def main():
    out = sys.argv[1]
    if os.path.exists(out):
        os.remove(out)
    db = sqlite3.connect(out)
    db.executescript(f"PRAGMA page_size = {PAGE}; CREATE TABLE t (x); INSERT INTO t VALUES (1);")
    db.close()
    with open(out, "rb") as f:
        data = bytearray(f.read())
    assert len(data) == 2 * PAGE, "page 1 the schema, page 2 the table's leaf"
    leaf = bytes(data[PAGE:2 * PAGE])
    # Pages 2 .. DEPTH + 1 are interior pages, each leading to the next; then the leaf.
    pages = [interior_page(n + 1) for n in range(2, DEPTH + 2)] + [leaf]
    data = data[:PAGE] + b"".join(pages)
    data[28:32] = struct.pack(">I", len(data) // PAGE)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()

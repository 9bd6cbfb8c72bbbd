#!/usr/bin/env python3
"""Checks that printed pages read upright and fill the sheet: a few pages of the printed PCLm and
of the input PDF are rendered in grey at a low resolution with pdftoppm, the input page as it is
shown (its crop box, its /Rotate applied) and, when it is wider than high, turned a quarter
counter-clockwise (its top to the sheet's left edge) as documents are printed on portrait paper.
The ink of each printed page must have the input's proportions, be scaled to fill the sheet (not
shrunk to fit the unturned page), and match the input's ink cell by cell far better than the page
turned the other way does.

Usage: check-printed-pages.py PRINTED.pclm INPUT.pdf
The printed pages may come in either order. Exits 0 when every page checked passes; otherwise
prints the first failure and exits 1."""
import subprocess
import sys
import tempfile
from pathlib import Path

DPI = 45  # at 30, lines of 10-point type printed a fifth larger alias against the grid
INK = 200  # grey levels below this are ink
GRID = (24, 32)  # cells across and down a page's ink, at most
CELL = 4  # pixels across or down a cell, at least: thinner cells alias against lines of type
MINIMUM_SCALE = 0.85  # an unturned wide page fitted to portrait paper is about 0.7
MINIMUM_MATCH = 0.6


def render(pdf, page, folder, name):
    """Page `page` (1-based) of the PDF as rows of grey levels, as far as its crop box shows it (what
    is printed; pdftoppm draws the whole media box unless told)."""
    prefix = Path(folder) / name
    subprocess.run(["pdftoppm", "-cropbox", "-gray", "-r", str(DPI), "-f", str(page), "-l", str(page),
                    "-singlefile", str(pdf), str(prefix)], check=True, capture_output=True)
    data = (prefix.with_suffix(".pgm")).read_bytes()
    # Binary PGM: "P5", width, height, maximum, then one byte a pixel.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height]
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


def page_count(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], check=True, capture_output=True, text=True).stdout
    for line in info.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def turned_counter_clockwise(rows):
    width = len(rows[0])
    return [bytes(row[width - 1 - y] for row in rows) for y in range(width)]


def ink_box(rows):
    """(left, top, right, bottom) of the ink, exclusive; None on a blank page."""
    ys = [y for y, row in enumerate(rows) if min(row) < INK]
    if not ys:
        return None
    xs = [x for x in range(len(rows[0])) if any(rows[y][x] < INK for y in ys)]
    return xs[0], ys[0], xs[-1] + 1, ys[-1] + 1


def grid(*boxes):
    """Cells across and down for boxes of ink compared with each other."""
    width = min(box[2] - box[0] for box in boxes)
    height = min(box[3] - box[1] for box in boxes)
    return max(1, min(GRID[0], width // CELL)), max(1, min(GRID[1], height // CELL))


def cells(rows, box, size):
    """The share of ink in each cell of a grid of the given size laid over the box."""
    left, top, right, bottom = box
    columns, lines = size
    values = []
    for j in range(lines):
        y0, y1 = top + (bottom - top) * j // lines, top + (bottom - top) * (j + 1) // lines
        for i in range(columns):
            x0, x1 = left + (right - left) * i // columns, left + (right - left) * (i + 1) // columns
            area = max((y1 - y0) * (x1 - x0), 1)
            values.append(sum(1 for y in range(y0, y1) for x in range(x0, x1) if rows[y][x] < INK) / area)
    return values


def correlation(a, b):
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    return cov / (va * vb) ** 0.5 if va > 0 and vb > 0 else 0.0


def check_page(printed, source, page, printed_page, folder):
    ours = render(printed, printed_page, folder, "printed")
    theirs = render(source, page, folder, "input")
    if len(ours) < len(ours[0]):
        return "page %d: the sheet is not portrait" % page
    wide = len(theirs[0]) > len(theirs)
    if wide:
        theirs = turned_counter_clockwise(theirs)
    ours_box, theirs_box = ink_box(ours), ink_box(theirs)
    if theirs_box is None:
        return None
    if ours_box is None:
        return "page %d: printed blank" % page
    ow, oh = ours_box[2] - ours_box[0], ours_box[3] - ours_box[1]
    tw, th = theirs_box[2] - theirs_box[0], theirs_box[3] - theirs_box[1]
    scale = oh / th
    if abs(ow / oh - tw / th) > 0.06 * (tw / th):
        return "page %d: the ink is %dx%d, the input's %dx%d: not the page %s" % (
            page, ow, oh, tw, th, "turned" if wide else "as it stands")
    if scale < MINIMUM_SCALE:
        return "page %d: printed at %.2f of its size, not filling the sheet" % (page, scale)
    size = grid(ours_box, theirs_box)
    upright = correlation(cells(ours, ours_box, size), cells(theirs, theirs_box, size))
    upside_down = [bytes(reversed(row)) for row in reversed(theirs)]
    other_way = correlation(cells(ours, ours_box, size), cells(upside_down, ink_box(upside_down), size))
    if upright < MINIMUM_MATCH or upright < other_way + 0.2:
        return "page %d: does not read upright (match %.2f, turned the other way %.2f)" % (page, upright, other_way)
    return None


def main():
    printed, source = sys.argv[1], sys.argv[2]
    pages = page_count(source)
    if page_count(printed) != pages:
        print("printed %d pages of %d" % (page_count(printed), pages))
        return 1
    # Printers that stack pages face up are sent the last page first.
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        for last_first in (False, True):
            for page in sorted({1, (pages + 1) // 2, pages}):
                problem = check_page(printed, source, page, pages + 1 - page if last_first else page, folder)
                if problem:
                    problems.append(problem)
                    break
            else:
                return 0
    print(problems[0])
    return 1


if __name__ == "__main__":
    sys.exit(main())

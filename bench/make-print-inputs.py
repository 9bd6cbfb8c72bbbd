#!/usr/bin/env python3
"""Writes the raster-print benchmark's inputs into a folder: a 10-page A4 PDF of vector shapes and
text, three text manuals (24 Letter pages, 17 pages of an odd size and 20 A4 landscape pages:
headings, body text, code in a fixed-width face, ruled tables and small print, as documentation
ships), an A4-proportioned photo as
PNG, and the same photo wrapped in a one-page PDF (for printers that take only PDF input).

Usage: make-print-inputs.py FOLDER"""
import math
import struct
import sys
import zlib
from pathlib import Path


def pdf(objects):
    """A PDF from a list of object bodies (bytes); object 1 is the catalog."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def stream(data, extra=b""):
    return b"<< /Length %d %s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


def document_pdf(pages=10):
    # Objects: 1 catalog, 2 pages, 3 font, then a page and its content for every page.
    kids = " ".join("%d 0 R" % (4 + 2 * i) for i in range(pages)).encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % pages,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    for i in range(pages):
        ops = []
        for k in range(40):
            r, g, b = (k * 37 + i * 11) % 100 / 100, (k * 53) % 100 / 100, (k * 71 + i * 29) % 100 / 100
            x, y = 40 + (k % 5) * 105, 60 + (k // 5) * 90
            ops.append("%.2f %.2f %.2f rg %d %d 95 80 re f" % (r, g, b, x, y))
        ops.append("0 0 0 rg BT /F1 11 Tf 40 800 Td 14 TL")
        for line in range(6):
            ops.append("(Page %d, line %d: the quick brown fox jumps over the lazy dog.) '" % (i + 1, line + 1))
        ops.append("ET 0.2 w 0 0 1 RG")
        for k in range(60):
            a = k * math.pi / 30
            ops.append("297 421 m %.1f %.1f l S" % (297 + 250 * math.cos(a), 421 + 250 * math.sin(a)))
        content = "\n".join(ops).encode()
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 3 0 R >> >> >>" % (5 + 2 * i))
        objects.append(stream(content))
    return pdf(objects)


WORDS = ("the printer reads each strip of the page as it comes and lays it down before the next one "
         "arrives so that memory follows the band and not the page while the options below decide "
         "how a job is queued converted and sent").split()


def manual_pdf(pages, width, height, words_per_line=13, paragraph_lines=(5, 7)):
    """Pages of documentation: a heading, paragraphs, a code block, a ruled table, a footer."""
    # Objects: 1 catalog, 2 pages, 3-6 fonts, then a page and its compressed content per page.
    fonts = [b"Times-Roman", b"Helvetica-Bold", b"Courier", b"Times-Italic"]
    kids = " ".join("%d 0 R" % (7 + 2 * i) for i in range(pages)).encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % pages]
    for name in fonts:
        objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /" + name
                       + b" /Encoding /WinAnsiEncoding >>")
    font_resources = b" ".join(b"/F%d %d 0 R" % (i + 1, 3 + i) for i in range(len(fonts)))
    left, right = 72, width - 72
    for i in range(pages):
        ops = []
        y = height - 72
        ops.append("BT /F2 14 Tf %d %.1f Td (%d  Chapter %d: queues and strips) Tj ET" % (left, y, i + 1, i + 1))
        y -= 8
        ops.append("0.4 w %d %.1f m %d %.1f l S" % (left, y, right, y))
        y -= 20
        k = i * 7
        for paragraph in range(4):
            for line in range(paragraph_lines[paragraph % 2]):
                words = [WORDS[(k + n) % len(WORDS)] for n in range(words_per_line)]
                k += 5
                ops.append("BT /F1 10 Tf %d %.1f Td (%s) Tj ET" % (left, y, " ".join(words)))
                y -= 12.5
            if paragraph == 1:
                # A code listing in small fixed-width type on a light grey ground.
                ops.append("0.93 g %d %.1f %d 66 re f 0 g" % (left - 4, y - 58, right - left + 8))
                for line in range(6):
                    ops.append("BT /F3 8 Tf %d %.1f Td (    strip_height = %d; /* rows per strip %d */) Tj ET"
                               % (left + 6, y - 2, 16 + line, line + i))
                    y -= 10
                y -= 14
            y -= 8
        # A ruled table: a header row in bold, hairline rules between rows.
        columns = [left, left + 120, left + 260, right]
        ops.append("0.6 w %d %.1f m %d %.1f l S" % (left, y, right, y))
        for row in range(7):
            face = "/F2 9" if row == 0 else "/F1 9"
            for c in range(3):
                text = ("option", "default", "meaning")[c] if row == 0 else "%s-%d" % (WORDS[(row * 3 + c + i) % len(WORDS)], row)
                ops.append("BT %s Tf %d %.1f Td (%s) Tj ET" % (face, columns[c] + 4, y - 11, text))
            y -= 15
            ops.append("0.2 w %d %.1f m %d %.1f l S" % (left, y, right, y))
        for x in columns:
            ops.append("0.2 w %d %.1f m %d %.1f l S" % (x, y, x, y + 105))
        # Footer in small italic type.
        ops.append("0.4 w %d 56 m %d 56 l S" % (left, right))
        ops.append("BT /F4 7 Tf %d 44 Td (Printing manual, revision 3 - page %d of %d) Tj ET" % (left, i + 1, pages))
        content = zlib.compress("\n".join(ops).encode(), 9)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %g %g] /Contents %d 0 R "
                       b"/Resources << /Font << " % (width, height, 8 + 2 * i) + font_resources + b" >> >> >>")
        objects.append(stream(content, b"/Filter /FlateDecode"))
    return pdf(objects)


def photo_pixels(width, height):
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            row += bytes(((x * 255) // width, (y * 255) // height, ((x ^ y) & 0xFF)))
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def photo_pdf(width, height, rows):
    image = zlib.compress(b"".join(rows), 6)
    content = b"q 595 0 0 842 0 0 cm /Im1 Do Q"
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                b"/Resources << /XObject << /Im1 5 0 R >> >> >>",
                stream(content),
                stream(image, b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                       b"/BitsPerComponent 8 /Filter /FlateDecode" % (width, height))])


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "document.pdf").write_bytes(document_pdf())
    (folder / "manual-letter.pdf").write_bytes(manual_pdf(24, 612, 792))
    (folder / "manual-odd.pdf").write_bytes(manual_pdf(17, 609.7, 789.0))
    # Slides and wide tables: A4 landscape pages, longer lines and shorter paragraphs.
    (folder / "manual-landscape.pdf").write_bytes(manual_pdf(20, 842, 595, 28, (3, 5)))
    # 8 megapixels in A4 proportions, larger than the enhancement limit like most camera photos.
    width, height = 2480, 3508
    rows = photo_pixels(width, height)
    (folder / "photo.png").write_bytes(png(width, height, rows))
    (folder / "photo.pdf").write_bytes(photo_pdf(width, height, rows))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the raster-print benchmark's inputs into a folder: a 10-page A4 PDF of vector shapes and
text, an A4-proportioned photo as PNG, and the same photo wrapped in a one-page PDF (for printers
that take only PDF input).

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
    # 8 megapixels in A4 proportions, larger than the enhancement limit like most camera photos.
    width, height = 2480, 3508
    rows = photo_pixels(width, height)
    (folder / "photo.png").write_bytes(png(width, height, rows))
    (folder / "photo.pdf").write_bytes(photo_pdf(width, height, rows))


if __name__ == "__main__":
    main()

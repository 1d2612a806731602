#!/usr/bin/env python3
"""Makes the two benchmark documents in a folder:
text.pdf, 300 pages of plain text, and pictures.pdf, 20 pages each painting a large JPEG.

    make_pdfs.py FOLDER
"""
import os
import random
import subprocess
import sys


def pdf_file(objects, trailer):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d %s >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, trailer, xref)
    return bytes(out)


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def document(pages):
    """pages: list of (content bytes, resources bytes); objects 1 to 3 are catalog, tree, font."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    extra = []
    for content, resources in pages:
        page = len(objects) + 1
        kids.append(b"%d 0 R" % page)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                       + resources + b" /Contents %d 0 R >>" % (page + 1))
        objects.append(stream(b"", content))
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % len(pages)
    return objects


WORDS = ("reader check page line text seal file sealed changed compare lease copy department "
         "company approve key setup practice window open stop content picture notes links").split()


def text_pdf(path):
    rng = random.Random(7)
    pages = []
    for _ in range(300):
        lines = [b"BT /F1 11 Tf 14 TL 56 740 Td"]
        for _ in range(48):
            words = " ".join(rng.choice(WORDS) for _ in range(12))
            lines.append(b"(" + words.encode() + b") Tj T*")
        lines.append(b"ET")
        pages.append((b"\n".join(lines), b"<< /Font << /F1 3 0 R >> >>"))
    with open(path, "wb") as out:
        out.write(pdf_file(document(pages), b"/Root 1 0 R"))


def photo_jpeg(folder, width=1600, height=2000):
    """A noisy picture as a JPEG, so that decoding it is real work."""
    rng = random.Random(11)
    base = bytes(rng.randrange(256) for _ in range(width * 3 + 6000))
    rows = [base[(y * 21) % 6000:(y * 21) % 6000 + width * 3] for y in range(height)]
    ppm = os.path.join(folder, "photo.ppm")
    with open(ppm, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height) + b"".join(rows))
    jpeg = subprocess.run(["cjpeg", "-quality", "85", ppm], check=True,
                          stdout=subprocess.PIPE).stdout
    os.remove(ppm)
    return jpeg, width, height


def pictures_pdf(folder, path):
    jpeg, width, height = photo_jpeg(folder)
    pages = []
    for _ in range(20):
        pages.append((b"q 612 0 0 792 0 0 cm /Im Do Q BT /F1 24 Tf 72 72 Td (A picture) Tj ET", None))
    objects = document([(content, b"") for content, _ in pages])
    # Each page gets an image object of its own, with the same bytes.
    for index in range(20):
        image = len(objects) + 1
        objects.append(stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d "
                              b"/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"
                              % (width, height), jpeg))
        page = 4 + 2 * index
        objects[page - 1] = objects[page - 1].replace(
            b"/Resources  ", b"/Resources << /Font << /F1 3 0 R >> /XObject << /Im %d 0 R >> >> "
            % image)
    with open(path, "wb") as out:
        out.write(pdf_file(objects, b"/Root 1 0 R"))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    text_pdf(os.path.join(folder, "text.pdf"))
    pictures_pdf(folder, os.path.join(folder, "pictures.pdf"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""morvane-tbl glyphs through the built program: a font drawn here by hand
(5x7 capitals in 8x8 tiles) put in a file, read back as table lines, with
the unsure ones named; the image it writes; its wrong calls.

Usage: test_glyphs.py MORVANE_TBL
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}


def tile_1bpp(letter):
    """Eight bytes, a byte a row, the leftmost pixel in the high bit."""
    rows = FONT[letter] + ["....."] if letter else ["....."] * 8
    return bytes(sum(1 << (6 - x) for x, c in enumerate(row) if c == "#") for row in rows)


def run(program, *args):
    return subprocess.run([program, "glyphs", *args], capture_output=True, timeout=120)


def main():
    program = sys.argv[1]
    failures = []

    def expect(what, ok, detail=""):
        if not ok:
            failures.append(f"{what}: {detail}")

    with tempfile.TemporaryDirectory() as d:
        font = os.path.join(d, "font.bin")
        # Two bytes before the font; a blank glyph, a run in ASCII's order,
        # then a word out of it.
        glyphs = [None, "A", "B", "C", "D", "E", "H", "E", "L", "L", "O"]
        with open(font, "wb") as f:
            f.write(b"\xAA\x55" + b"".join(tile_1bpp(g) for g in glyphs))

        r = run(program, font, "--format", "1bpp", "--offset", "2", "--count", str(len(glyphs)), "--first", "40")
        expect("exit", r.returncode == 0, r.stderr.decode())
        lines = r.stdout.decode().splitlines()
        entries = [line for line in lines if not line.startswith("#")]
        expect("entries", entries == ["41=A", "42=B", "43=C", "44=D", "45=E", "46=H", "47=E", "48=L", "49=L", "4A=O"],
               lines)
        unsure = [line.split(":")[0] for line in lines if line.startswith("#")]
        # The run A-E supports itself; the word out of order is doubted.
        expect("unsure", all(k in unsure for k in ["# 46", "# 48", "# 4A"]) and "# 42" not in unsure, lines)
        expect("alternatives", any("; dalej: " in line for line in lines), lines)

        # Two-byte keys, candidates from a file, and the image.
        chars = os.path.join(d, "chars.txt")
        with open(chars, "w", encoding="utf-8") as f:
            f.write("HELO\n")
        png = os.path.join(d, "font.png")
        r = run(program, font, "--format=1bpp", "--offset=0x32", "--count", "5", "--first", "8140",
                "--set", "@" + chars)
        expect("file set", r.returncode == 0 and [line for line in r.stdout.decode().splitlines() if "=" in line]
               == ["8140=H", "8141=E", "8142=L", "8143=L", "8144=O"], r.stdout.decode() + r.stderr.decode())
        r = run(program, font, "--format", "1bpp", "--offset", "2", "--count", "4", "--png", png)
        expect("png", r.returncode == 0, r.stderr.decode())
        with open(png, "rb") as f:
            data = f.read()
        expect("png signature", data[:8] == b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", data[16:24])
        expect("png size", (width, height) == (16 * 9 + 1, 10), (width, height))
        idat = data.index(b"IDAT")
        rows = zlib.decompress(data[idat + 4:idat + 4 + struct.unpack(">I", data[idat - 4:idat])[0]])
        row1 = rows[width + 2:2 * width + 2]   # the first row of pixels, after its filter byte
        # Glyph 1 ("A") starts at x 10, its ink at 12; between glyphs grey.
        expect("png pixels", row1[0] == 128 and row1[11] == 255 and row1[12] == 0 and row1[9] == 128, row1[:16])

        for args, words in [
            ([font, "--format", "snes", "--offset", "0", "--count", "1"], "nieznany format"),
            ([font, "--format", "nes", "--offset", "0", "--count", "1", "--size", "12x8"], "wielokrotnością 8"),
            ([font, "--format", "1bpp", "--offset", "2", "--count", "12"], "poza koniec pliku"),
            ([font, "--offset", "2", "--count", "1"], "brak opcji --format"),
            ([font, "--format", "1bpp", "--offset", "0", "--count", "5", "--first", "FE"], "nie starczą"),
            ([font, "--format", "1bpp", "--offset", "0", "--count", "1", "--set", "greek"], "greek"),
            ([font, "--format", "1bpp", "--offset", "0", "--count", "1", "--order", "diagonal"], "--order"),
            ([os.path.join(d, "missing.bin"), "--format", "1bpp", "--offset", "0", "--count", "1"], "missing.bin"),
        ]:
            r = run(program, *args)
            expect(" ".join(args[1:]), r.returncode == 2 and words in r.stderr.decode() and not r.stdout,
                   (r.returncode, r.stderr.decode()))

    for failure in failures:
        print("FAIL", failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

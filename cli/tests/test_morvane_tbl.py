#!/usr/bin/env python3
"""morvane-tbl run as a user runs it: each case gives the arguments (and
standard input), and expects an exit status, the exact standard output and
words in standard error. The tables it reads must be left byte for byte
and time for time as they were.

Usage: test_morvane_tbl.py MORVANE_TBL CORPUS_DIR
"""

import os
import subprocess
import sys
import tempfile

# Windows-1250: B9 is "ą", markers on FF and FE, a two-byte key, a comment.
# 81 and 40 side by side read back as the key 8140.
CP1250_TABLE = (b"41=A\r\n42=B\r\n43=C\r\n20= \r\nB9=\xb9\r\n/FF\r\n*=FE\r\n81=X\r\n40=@\r\n"
                b"8140=AB\r\n; a comment\r\n(1A2B)bookmark\r\n")
# UTF-8 with a byte order mark: the same letters, and "ż" on 01.
UTF8_TABLE = "\ufeff41=A\n42=B\n01=ż\n/=FF\n".encode("utf-8")
DATA = b"\x41\x42\xb9\x20\x81\x40\x07\xfe\x43\xff\x42\x41\xff\x43"
# The community's forms: labelled end and line-break tokens, "\n", a control
# code with a parameter, a table switch and a comment.
COMMUNITY_TABLE = b"41=A\n42=B\n/FF=<END>\n*FE=<LINE>\nFD=\\n\n$F0=[area],%2X\n!F8=KATA,0\n#c\n"
COMMUNITY_DATA = b"\x41\xf0\x07\x42\xfe\x41\xfd\x42\xff\x41\xf8"


def cases(d, corpus):
    cp = os.path.join(d, "cp1250.tbl")
    u8 = os.path.join(d, "utf8.tbl")
    data = os.path.join(d, "data.bin")
    planted = os.path.join(d, "planted.bin")
    missing = os.path.join(d, "missing.tbl")
    dup = os.path.join(d, "dup.tbl")
    com = os.path.join(d, "community.tbl")
    comdata = os.path.join(d, "community.bin")
    return [
        # The community's forms: labels where they stand, parameters as <$XX>.
        (["decode", com, comdata], None, 0, "A[area]<$07>B<LINE>\nA\nB<END>\n", ""),
        (["decode", com, comdata, "--length", "11"], None, 0, "A[area]<$07>B<LINE>\nA\nB<END>\nA<$F8>\n", ""),
        (["encode", com, "A[area]<$07>B<LINE>\nA\nB<END>"], None, 0, COMMUNITY_DATA[:9], ""),
        (["encode", com, "[area]A"], None, 1, b"\xf0\x41", "„[area]<$41>”"),
        (["check", com], None, 0,
         f"{com}:7: uwaga: przełączenie tablicy (wiersz „!XX=”); zostaje w pliku, "
         "ale odczyt i zapis tekstu go nie stosują\n"
         f"{com}:8: uwaga: komentarz; zostaje w pliku\n", ""),
        # decode: longest key, unmapped byte, line break, the end marker.
        (["decode", cp, data], None, 0, "ABą AB<$07>\nC\n", ""),
        (["decode", cp, data, "--offset", "10"], None, 0, "BA\n", ""),
        (["decode", cp, data, "--offset=0xA", "--length", "4"], None, 0, "BA\nC\n", ""),
        (["decode", cp, data, "--length", "5"], None, 0, "ABą X\n", ""),  # 8140 cut by the length
        (["decode", cp, data, "--offset", "14"], None, 0, "\n", ""),
        (["decode", u8, data, "--offset", "11", "--length", "3"], None, 0, "A\n<$43>\n", ""),
        # encode: text from the argument or from standard input.
        (["encode", cp, "ABą C"], None, 0, b"\x81\x40\xb9\x20\x43", ""),  # longest text
        (["encode", cp, "BA"], None, 0, b"\x42\x41", ""),
        (["encode", cp], "AB\nC{/}\n", 0, b"\x81\x40\xfe\x43\xff", ""),
        (["encode", cp, "A<$07>B"], None, 0, b"\x41\x07\x42", ""),
        (["encode", u8, "żAB"], None, 0, b"\x01\x41\x42", ""),
        (["encode", cp, "AżQ"], None, 1, b"", "znak 2 („ż”)"),
        (["encode", cp, "AżQ"], None, 1, b"", "znak 3 („Q”)"),
        (["encode", cp, "X@"], None, 1, b"\x81\x40", "„AB”"),  # bytes written, round trip fails
        # check: one line a problem, "file:line: message", then the notes,
        # "file:line: uwaga: message"; notes alone leave the status 0.
        (["check", cp], None, 0,
         f"{cp}:1: uwaga: tekst „A” (klucz 41) jest początkiem tekstów: „AB” (wiersz 10); "
         "kodowanie wybiera najdłuższy, więc odczyt może dać inny tekst\n"
         f"{cp}:11: uwaga: komentarz; zostaje w pliku\n", ""),
        (["check", u8], None, 0, "", ""),
        (["check", dup], None, 1,
         f"{dup}:1: klucz 41 jest wpisany jeszcze raz w wierszu 3; komórka mieści jeden tekst, "
         "więc ten zginie przy zapisie\n"
         f"{dup}:2: uwaga: tekst „ą” ma klucze 42 (wiersz 2), 43 (wiersz 4); kodowanie weźmie 42\n"
         f"{dup}: uwaga: tablica nie ma znacznika końca {{/}} (wiersz taki jak „/=FF”); "
         "potrzebny tylko, gdy napisy kończy bajt\n", ""),
        (["check", missing], None, 2, "", missing),
        # relsearch: the word planted at 0x10 with A = 80.
        (["relsearch", planted, "HELLO"], None, 0, "00000010  A=80  ........HELLO..\n", ""),
        (["relsearch", planted, "World"], None, 1, "", "nie znaleziono"),
        (["relsearch", planted, "Ab"], None, 2, "", "dwie"),
        # What the user asked wrongly.
        (["decode", missing, data], None, 2, "", missing),
        (["decode", cp, data, "--offset", "15"], None, 2, "", "poza plikiem"),
        (["decode", cp, data, "--offset", "12x"], None, 2, "", "--offset"),
        (["decode", cp, data, "--length", "99"], None, 2, "", "--length"),
        (["decode", cp, data, "--bogus", "1"], None, 2, "", "--bogus"),
        (["decode", cp, data, "--offset"], None, 2, "", "wymaga wartości"),
        (["decode", cp], None, 2, "", "za mało"),
        (["encode", cp, "a", "b"], None, 2, "", "za dużo"),
        (["frobnicate"], None, 2, "", "frobnicate"),
        ([], None, 2, "", "Użycie"),
        (["relsearch", missing, "HELLO"], None, 2, "", missing),
        (["decode", d, data], None, 2, "", d),
        # A table from the corpus, in UTF-8 with a byte order mark.
        (["encode", os.path.join(corpus, "own--bom-crlf.tbl"), "A"], None, 0, None, ""),
    ]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, corpus = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="morvane-tbl-") as d:
        files = {"cp1250.tbl": CP1250_TABLE, "utf8.tbl": UTF8_TABLE, "data.bin": DATA,
                 "dup.tbl": "41=A\n42=ą\n41=B\n43=ą\n".encode("utf-8"),
                 "community.tbl": COMMUNITY_TABLE, "community.bin": COMMUNITY_DATA,
                 "planted.bin": b"\x00" * 0x10 + bytes([0x87, 0x84, 0x8B, 0x8B, 0x8E]) + b"\x00\x00"}
        for name, content in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(content)
            os.utime(os.path.join(d, name), (1_000_000_000, 1_000_000_000))
        before = {name: os.stat(os.path.join(d, name)) for name in files}

        all_cases = cases(d, corpus)
        for command in ("decode", "encode", "check", "relsearch"):
            all_cases.append(([command, "--help"], None, 0, None, ""))
        all_cases.append((["--help"], None, 0, None, ""))

        for args, stdin, status, stdout, stderr in all_cases:
            run = subprocess.run([program, *args], input=stdin.encode() if stdin else b"",
                                 capture_output=True, timeout=30)
            out = run.stdout if isinstance(stdout, bytes) else run.stdout.decode("utf-8", "replace")
            err = run.stderr.decode("utf-8", "replace")
            problems = []
            if run.returncode != status:
                problems.append(f"exit {run.returncode}, not {status}")
            if stdout is not None and out != stdout:
                problems.append(f"stdout {out!r}, not {stdout!r}")
            if stdout is None and args[-1:] == ["--help"] and "Użycie" not in out:
                problems.append(f"no usage in {out!r}")
            if stderr not in err:
                problems.append(f"stderr {err!r} lacks {stderr!r}")
            if status == 2 and not err:
                problems.append("nothing on stderr")
            if problems:
                failures.append(f"{' '.join(args)}: {'; '.join(problems)}")

        for name, stat in before.items():
            now = os.stat(os.path.join(d, name))
            with open(os.path.join(d, name), "rb") as f:
                if f.read() != files[name] or now.st_mtime_ns != stat.st_mtime_ns:
                    failures.append(f"{name} was written to")

    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

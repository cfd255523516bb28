#!/usr/bin/env python3
"""morvane-tbl run as a user runs it: each case gives the arguments (and
standard input), and expects an exit status, the exact standard output and
words in standard error. The tables it reads must be left byte for byte
and time for time as they were. Then insert, which writes: what it writes,
what it refuses to write, and a dump inserted unchanged giving back the same
bytes with every table of the corpus.

Usage: test_morvane_tbl.py MORVANE_TBL CORPUS_DIR [RUNNER...]
RUNNER: what runs the program, where it is not this system's own (wine).
"""

import os
import stat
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

ATLAS_HEADER = '#VAR(Table, TABLE)\n#ADDTBL("{}", Table)\n#ACTIVETBL(Table)\n\n'
# With a pointer, read as Atlas reads it: too long for what is left of its
# #JMP, a character with no entry, a pointer past the file's end, a command
# not kept.
BAD_SCRIPT = "#JMP($A,$C)\nBAAB\n#JMP($D)\nż\n\n#W16($20)\n#STRTYPE(\"PASCAL\")\n".encode("utf-8")
# One string to a #JMP: its room rule.
ROOM_SCRIPT = b"#JMP($A,$C)\nBAAB\n"


# What runs the program, where it is not this system's own (wine).
RUNNER = []


def run(program, args, stdin=None):
    return subprocess.run([*RUNNER, program, *args], input=stdin or b"", capture_output=True, timeout=60)


def insert_checks(program, d, corpus):
    """What insert writes, in place and elsewhere, and dump then insert
    giving back the file. Returns the failures."""
    failures = []
    cp = os.path.join(d, "cp1250.tbl")

    # In place: "BA{/}" becomes "C" and the end marker; the last byte of the
    # room keeps its value. The file is replaced, not written over: a link
    # made before still holds the old bytes, and the file keeps its mode.
    target = os.path.join(d, "inplace.bin")
    with open(target, "wb") as f:
        f.write(DATA)
    os.chmod(target, 0o640)
    os.link(target, os.path.join(d, "inplace-link.bin"))
    with open(os.path.join(d, "change.txt"), "wb") as f:
        f.write(b"#JMP($A,$C)\nC\n")
    result = run(program, ["insert", cp, target, os.path.join(d, "change.txt")])
    with open(target, "rb") as f:
        written = f.read()
    with open(os.path.join(d, "inplace-link.bin"), "rb") as f:
        linked = f.read()
    if result.returncode != 0 or written != DATA[:10] + b"\x43\xff\xff\x43":
        failures.append(f"insert in place: exit {result.returncode}, {written!r}, {result.stderr!r}")
    if linked != DATA:
        failures.append("insert in place wrote over the old file instead of replacing it")
    if stat.S_IMODE(os.stat(target).st_mode) != 0o640:
        failures.append("insert in place lost the file's mode")

    # A dump inserted unchanged: the same bytes, with every table of the
    # corpus over every byte value and a run of text.
    game = os.path.join(d, "game.bin")
    with open(game, "wb") as f:
        # Begun with a byte order mark twice: a save must keep both.
        f.write(b"\xef\xbb\xbf" * 2 + bytes(range(256)) * 4 + b"Hello, World!\n\x00" * 8 + DATA)
    with open(game, "rb") as f:
        original = f.read()
    tables = [cp, os.path.join(d, "utf8.tbl")] + sorted(
        os.path.join(corpus, name) for name in os.listdir(corpus) if name.endswith(".tbl"))
    for table in tables:
        script = os.path.join(d, "dump.txt")
        out = os.path.join(d, "back.bin")
        dumped = run(program, ["dump", table, game])
        with open(script, "wb") as f:
            f.write(dumped.stdout)
        inserted = run(program, ["insert", table, game, script, "--output", out])
        back = b""
        if os.path.exists(out):
            with open(out, "rb") as f:
                back = f.read()
            os.remove(out)
        if dumped.returncode != 0 or inserted.returncode != 0 or back != original:
            failures.append(f"dump then insert with {os.path.basename(table)}: exit {dumped.returncode}, "
                            f"{inserted.returncode}; {inserted.stderr[:200]!r}; same bytes: {back == original}")
        failures += pointer_round_trip(program, d, table)
    failures += two_tables(program, d)
    failures += patch_checks(program, d)
    return failures


def pointer_round_trip(program, d, table):
    """The same through pointers: a LoROM file with a copier's header, 16-bit
    big-endian pointers at $8210 into the text from $8300 (two to one
    string), dumped, inserted unchanged over a file whose every byte is
    changed: the pointers and the text come back."""
    text = (bytes(range(256)) + b"Hello, World!\n\x00" * 4 + DATA) * 2
    game = bytearray(b"\x5a" * 0x8200 + text)
    targets = [0x8300, 0x8310, 0x8345, 0x8310, 0x8420, 0x8401]
    for i, target in enumerate(targets):
        value = 0x8000 + (target - 0x200) % 0x8000
        game[0x8210 + 2 * i:0x8212 + 2 * i] = value.to_bytes(2, "big")
    name = os.path.join(d, "lorom.bin")
    with open(name, "wb") as f:
        f.write(game)
    changed = os.path.join(d, "changed.bin")
    with open(changed, "wb") as f:
        f.write(bytes(b ^ 0x55 for b in game))
    script, out = os.path.join(d, "pointers.txt"), os.path.join(d, "back.bin")
    dumped = run(program, ["dump", table, name, "--pointers", "0x8210", "--count", str(len(targets)),
                           "--map", "lorom", "--header", "0x200", "--endian", "big"])
    with open(script, "wb") as f:
        f.write(dumped.stdout)
    inserted = run(program, ["insert", table, changed, script, "--output", out])
    back = open(out, "rb").read() if os.path.exists(out) else b""
    last = int(dumped.stdout.split(b"#JMP($8300,$")[1][:4], 16) if b"#JMP($8300,$" in dumped.stdout else 0
    good = (len(back) == len(game) and back[0x8300:last + 1] == game[0x8300:last + 1]
            and back[0x8210:0x8210 + 2 * len(targets)] == game[0x8210:0x8210 + 2 * len(targets)]
            and back[last + 1:] == bytes(b ^ 0x55 for b in game[last + 1:]))
    if dumped.returncode != 0 or inserted.returncode != 0 or not good:
        return [f"dump through pointers then insert with {os.path.basename(table)}: exit {dumped.returncode}, "
                f"{inserted.returncode}; {dumped.stderr[:200]!r} {inserted.stderr[:200]!r}"]
    return []


def apply_ips(patch, data):
    """IPS as the community documents it, apart from the program's writer."""
    assert patch[:5] == b"PATCH"
    data, p = bytearray(data), 5
    while patch[p:p + 3] != b"EOF":
        offset, size = int.from_bytes(patch[p:p + 3], "big"), int.from_bytes(patch[p + 3:p + 5], "big")
        p += 5
        if size == 0:
            chunk = patch[p + 2:p + 3] * int.from_bytes(patch[p:p + 2], "big")
            p += 3
        else:
            chunk, p = patch[p:p + size], p + size
        data[len(data):] = bytes(max(0, offset + len(chunk) - len(data)))
        data[offset:offset + len(chunk)] = chunk
    assert p + 3 == len(patch)
    return bytes(data)


def apply_bps(patch, source):
    """BPS as byuu published the format; checks all three CRC-32s."""
    import zlib
    assert patch[:4] == b"BPS1"
    p, end = 4, len(patch) - 12

    def number():
        nonlocal p
        data, shift = 0, 1
        while True:
            x = patch[p]
            p += 1
            data += (x & 0x7F) * shift
            if x & 0x80:
                return data
            shift <<= 7
            data += shift
    source_size, target_size, metadata = number(), number(), number()
    assert source_size == len(source) and int.from_bytes(patch[end:end + 4], "little") == zlib.crc32(source)
    p += metadata
    target, relative = bytearray(), [0, 0]
    while p < end:
        command = number()
        length, action = (command >> 2) + 1, command & 3
        if action == 0:
            target += source[len(target):len(target) + length]
        elif action == 1:
            target += patch[p:p + length]
            p += length
        else:
            delta = number()
            which = action - 2
            relative[which] += -(delta >> 1) if delta & 1 else delta >> 1
            for _ in range(length):
                target.append((source if which == 0 else target)[relative[which]])
                relative[which] += 1
    assert len(target) == target_size
    assert int.from_bytes(patch[end + 4:end + 8], "little") == zlib.crc32(target)
    assert int.from_bytes(patch[end + 8:], "little") == zlib.crc32(patch[:end + 8])
    return bytes(target)


def patch_checks(program, d):
    """Patches read back by appliers of their own; what IPS cannot say."""
    failures = []
    original = bytes(range(256)) * 64
    changed = bytearray(original)
    changed[100:140] = b"\x00" * 40
    changed[5000:5003] = b"ABC"
    changed += b"\xff" * 100
    changed = bytes(changed)
    names = {name: os.path.join(d, name) for name in ("orig.bin", "new.bin", "short.bin", "p.ips", "p.bps")}
    for name, content in (("orig.bin", original), ("new.bin", changed), ("short.bin", original[:100])):
        with open(names[name], "wb") as f:
            f.write(content)
    for kind, apply in (("ips", apply_ips), ("bps", apply_bps)):
        result = run(program, ["patch", names["orig.bin"], names["new.bin"], "--" + kind, names["p." + kind]])
        try:
            made = apply(open(names["p." + kind], "rb").read(), original)
        except (AssertionError, IndexError, OSError) as error:
            made = repr(error)
        if result.returncode != 0 or made != changed:
            failures.append(f"patch --{kind}: exit {result.returncode}, {result.stderr!r}, gives the file: {made == changed}")
    result = run(program, ["patch", names["orig.bin"], names["short.bin"], "--ips", os.path.join(d, "never.ips")])
    if result.returncode != 1 or "IPS nie umie skrócić" not in result.stderr.decode() or os.path.exists(
            os.path.join(d, "never.ips")):
        failures.append(f"patch --ips of a shorter file: exit {result.returncode}, {result.stderr!r}")
    shorter = run(program, ["patch", names["orig.bin"], names["short.bin"], "--bps", names["p.bps"]])
    if shorter.returncode != 0 or apply_bps(open(names["p.bps"], "rb").read(), original) != original[:100]:
        failures.append(f"patch --bps of a shorter file: exit {shorter.returncode}")
    return failures


def two_tables(program, d):
    """A second table named by #ADDTBL, read beside the script."""
    script = os.path.join(d, "two.txt")
    with open(script, "wb") as f:
        f.write('#VAR(A, TABLE)\n#ADDTBL("first.tbl", A)\n#VAR(B, TABLE)\n#ADDTBL("cp1250.tbl", B)\n'
                "#ACTIVETBL(A)\n#JMP($0)\nżA\n#ACTIVETBL(B)\ną<END>\n".encode("utf-8"))
    out = os.path.join(d, "two.bin")
    result = run(program, ["insert", os.path.join(d, "utf8.tbl"), os.path.join(d, "data.bin"), script,
                           "--output", out])
    back = open(out, "rb").read() if os.path.exists(out) else b""
    if result.returncode != 0 or back != b"\x01\x41\xb9\xff" + DATA[4:]:
        return [f"two tables: exit {result.returncode}, {back!r}, {result.stderr!r}"]
    return []


def cases(d, corpus):
    cp = os.path.join(d, "cp1250.tbl")
    u8 = os.path.join(d, "utf8.tbl")
    data = os.path.join(d, "data.bin")
    planted = os.path.join(d, "planted.bin")
    missing = os.path.join(d, "missing.tbl")
    dup = os.path.join(d, "dup.tbl")
    polish = os.path.join(d, "zażółć", "gęślą jaźń.tbl")
    lines = os.path.join(d, "lines.tbl")
    com = os.path.join(d, "community.tbl")
    dte, dtedata, dtescript = (os.path.join(d, name) for name in ("dte.tbl", "dte.bin", "dte.txt"))
    the, thescript, thetext, polishtext = (os.path.join(d, name) for name in
                                           ("the.tbl", "the-script.txt", "the.txt", "polish.txt"))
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
         f"{cp}:10: uwaga: klucze 81 („X”), 40 („@”) zapisane jeden po drugim dają bajty 81 40, "
         "które odczyt bierze za klucz 8140 („AB”, wiersz 10)\n"
         f"{cp}:11: uwaga: komentarz; zostaje w pliku\n", ""),
        (["check", u8], None, 0, "", ""),
        (["check", dup], None, 1,
         f"{dup}:1: klucz 41 jest wpisany jeszcze raz w wierszu 3; komórka mieści jeden tekst, "
         "więc ten zginie przy zapisie\n"
         f"{dup}:2: uwaga: tekst „ą” ma klucze 42 (wiersz 2), 43 (wiersz 4); kodowanie weźmie 42\n"
         f"{dup}: uwaga: tablica nie ma znacznika końca {{/}} (wiersz taki jak „/=FF”); "
         "potrzebny tylko, gdy napisy kończy bajt\n", ""),
        (["check", missing], None, 2, "", f"{missing}: nie ma takiego pliku"),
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
        # A number refused is named as it was written, never re-worked.
        (["decode", cp, data, "--offset", "0x1G"], None, 2, "", "--offset: „0x1G”"),
        (["decode", cp, data, "--offset", "0x0F"], None, 2, "", "--offset 0x0F leży poza plikiem (14 bajtów)"),
        (["decode", cp, data, "--offset", "0xA", "--length", "0x05"], None, 2, "",
         "--length 0x05 sięga poza koniec pliku (od 0xA zostaje 4 bajty)"),
        (["dump", cp, data, "--offset", "0xC", "--end", "010"], None, 2, "", "--end 010 leży przed --offset 0xC"),
        (["decode", cp], None, 2, "", "za mało"),
        (["encode", cp, "a", "b"], None, 2, "", "za dużo"),
        (["frobnicate"], None, 2, "", "frobnicate"),
        ([], None, 2, "", "Użycie"),
        (["relsearch", missing, "HELLO"], None, 2, "", missing),
        (["decode", d, data], None, 2, "", f"{d}: to nie jest zwykły plik"),
        # Names and texts with Polish letters, whatever the system's code page.
        (["encode", polish, "żółw"], None, 0, b"\x01\x02\x03\x04", ""),
        (["decode", polish, polish, "--length", "4"], None, 0, "<$30><$31><$3D><$C5>\n", ""),
        (["check", polish], None, 0, f"{polish}: uwaga: tablica nie ma znacznika końca {{/}} (wiersz taki jak „/=FF”); "
         "potrzebny tylko, gdy napisy kończy bajt\n", ""),
        (["decode", cp, os.path.join(d, "zażółć", "brak.bin")], None, 2, "", "brak.bin"),
        # Bytes 0A and 0D go out as they are, never as a line end of the system.
        (["encode", lines, "A\nxA"], None, 0, b"\x41\x0a\x0d\x41", ""),
        (["encode", lines], "A\n\n", 0, b"\x41\x0a", ""),
        # A table from the corpus, in UTF-8 with a byte order mark.
        (["encode", os.path.join(corpus, "own--bom-crlf.tbl"), "A"], None, 0, None, ""),
        # dump: "AB" would come back as the key 8140, so 41 is written as a byte;
        # the line break splits the text, the end marker ends the string.
        # Bare markers as Atlas names them; the script in the table's
        # encoding, as Atlas compares their bytes.
        (["dump", cp, data], None, 0, (ATLAS_HEADER.format(cp)
         + "#JMP($0000,$0009)\n//<$41>Bą AB<$07><LINE>\n//C<END>\n<$41>Bą AB<$07><LINE>\nC<END>\n\n"
           "#JMP($000A,$000C)\n//BA<END>\nBA<END>\n\n"
           "#JMP($000D,$000D)\n//C\nC\n\n").encode("cp1250"), ""),
        (["dump", cp, data, "--offset", "0xA", "--end", "13"], None, 0,
         ATLAS_HEADER.format(cp) + "#JMP($000A,$000C)\n//BA<END>\nBA<END>\n\n", ""),
        # Through pointers: two to one string, the value less $8000.
        (["dump", cp, os.path.join(d, "pointed.bin"), "--pointers", "0", "--count", "3", "--offsetting", "-0x8000"],
         None, 0, ATLAS_HEADER.format(cp) + '#VAR(Ptr, CUSTOMPOINTER)\n#CREATEPTR(Ptr, "LINEAR", $-8000, 16)\n\n'
         "#JMP($0008,$000C)\n\n#WRITE(Ptr,$0000)\n#WRITE(Ptr,$0004)\n// $0008\n//BA<END>\nBA<END>\n\n"
         "#WRITE(Ptr,$0002)\n// $000B\n//C<$EE>\nC<$EE>\n\n", ""),
        (["dump", cp, os.path.join(d, "pointed.bin"), "--pointers", "0", "--count", "4"], None, 1, "",
         "wskaźnik 1 ($00000000, wartość $8008) nie wskazuje miejsca w pliku"),
        (["dump", cp, os.path.join(d, "pointed.bin"), "--pointers", "0"], None, 2, "", "--count"),
        (["dump", cp, os.path.join(d, "pointed.bin"), "--pointers", "0", "--count", "1", "--map", "snes"], None, 2,
         "", "--map"),
        # pointers: each place, and the table three of them make.
        (["pointers", os.path.join(d, "pointed.bin"), "--to", "8,0xB", "--offsetting", "-0x8000", "--map", "linear",
          "--pointer-size", "2", "--endian", "little"], None, 0,
         "00000000  -> 00000008  LINEAR 2 B little\n00000002  -> 0000000B  LINEAR 2 B little\n"
         "00000004  -> 00000008  LINEAR 2 B little\n"
         "wygląda na tablicę wskaźników: od 00000000, co 2 bajty, znalezionych 3 (LINEAR 2 B little)\n", ""),
        # Three found in a table of six: the table followed both ways, as far
        # as its entries point near its strings.
        (["pointers", os.path.join(d, "table.bin"), "--to", "0x205,0x20A,0x210", "--map", "linear",
          "--pointer-size", "2", "--endian", "little"], None, 0,
         "00000102  -> 00000205  LINEAR 2 B little\n00000104  -> 0000020A  LINEAR 2 B little\n"
         "00000106  -> 00000210  LINEAR 2 B little\n"
         "wygląda na tablicę wskaźników: od 00000102, co 2 bajty, znalezionych 3 (LINEAR 2 B little)\n"
         "  dalej w tablicy: od 00000100 do 0000010A, wpisów 6\n"
         "  00000100  -> 00000200\n  00000108  -> 00000218\n  0000010A  -> 0000021E\n", ""),
        (["pointers", os.path.join(d, "pointed.bin"), "--to", "0xC"], None, 1, "", "nie znaleziono"),
        (["pointers", os.path.join(d, "pointed.bin")], None, 2, "", "--to"),
        (["dump", cp, data, "--offset", "14"], None, 0, ATLAS_HEADER.format(cp), ""),
        (["dump", cp, data, "--offset", "15"], None, 2, "", "poza plikiem"),
        (["dump", cp, data, "--end", "99"], None, 2, "", "--end 99"),
        (["dump", cp, data, "--offset", "5", "--end", "3"], None, 2, "", "przed --offset 5"),
        # A translated string keeps its room as the file was before it.
        (["dump", cp, os.path.join(d, "translated.bin"), "--offset", "0xA", "--end", "13", "--rooms", data], None, 0,
         ATLAS_HEADER.format(cp) + "#JMP($000A,$000C)\n//C<END>\nC<END>\n\n", ""),
        (["dump", cp, data, "--rooms", os.path.join(d, "fit.txt")], None, 2, "",
         "plik ma 16 bajtów, a PLIK 14 bajtów"),
        (["dump", cp], None, 2, "", "za mało"),
        (["dump", missing, data], None, 2, "", missing),
        # insert: every string that cannot go is named by its line; nothing is written.
        (["insert", cp, data, os.path.join(d, "room.txt"), "--output", os.path.join(d, "never.bin")], None, 1, "",
         "room.txt:2: tekst potrzebuje 5 bajtów (w tym znacznik końca: 1 bajt), a miejsce $0000000A-$0000000C ma 3 bajty"),
        (["insert", cp, data, os.path.join(d, "bad.txt"), "--output", os.path.join(d, "never.bin")], None, 1, "",
         "bad.txt:2: tekst potrzebuje 4 bajty, a w miejscu $0000000A-$0000000C z wiersza 1 wolne: 3 bajty (brak: 1 bajt)"),
        (["insert", cp, data, os.path.join(d, "bad.txt")], None, 1, "",
         "bad.txt:4: znak 1 („ż”) nie ma wpisu w tablicy"),
        (["insert", cp, data, os.path.join(d, "bad.txt")], None, 1, "",
         "bad.txt:6: zapis od $00000020 (2 bajty) sięga poza plik (plik ma 14 bajtów)"),
        (["insert", cp, data, os.path.join(d, "bad.txt")], None, 1, "",
         "bad.txt:7: polecenie „#STRTYPE(\"PASCAL\")” nie jest obsługiwane"),
        # A text that fills its room leaves its end token no room.
        (["insert", cp, data, os.path.join(d, "fit.txt")], None, 1, "",
         "fit.txt:2: tekst potrzebuje 4 bajty (w tym znacznik końca: 1 bajt), a miejsce $0000000A-$0000000C ma 3 bajty"),
        # A parameter typed as its format says; bytes that would read back as
        # another text are refused before anything is written.
        (["insert", com, comdata, os.path.join(d, "param.txt")], None, 1, "",
         "param.txt:2: bajty tekstu odczytane z powrotem dałyby inny tekst: „B[area]<$41>”"),
        (["insert", cp, data, missing], None, 2, "", missing),
        # dictionary: "he" first, then " t", which "th" would not save beside it.
        (["dictionary", the, thescript, "--pairs-only", "--slots", "80-81"], None, 0,
         "80=he\n81= t\nbajty: 12 przed, 7 po\n", ""),
        (["dictionary", the, thetext, "--slots", "74-75", "--max-length", "2"], None, 0,
         "75=he\nbajty: 11 przed, 8 po\n", ""),   # 74 holds "t": only 75 is free
        # A Windows-1250 table: the proposal in UTF-8, as every text out.
        (["dictionary", cp, polishtext, "--slots", "90", "--pairs-only"], None, 0, "90=ąB\nbajty: 8 przed, 5 po\n", ""),
        (["dictionary", the, thetext, "--slots", "FF-80"], None, 2, "", "koniec przed początkiem"),
        (["dictionary", the, thetext, "--slots", "8"], None, 2, "", "zły zakres"),
        (["dictionary", the, thetext, "--max-length", "1"], None, 2, "", "co najmniej 2"),
        (["dictionary", the], None, 2, "", "za mało"),
        # The fewest bytes, "th" + "ere", unless told to take the longest text.
        (["encode", dte, "there"], None, 0, b"\x82\x83", ""),
        (["encode", dte, "there", "--greedy"], None, 0, b"\x80\x72\x65", ""),
        (["insert", dte, dtedata, dtescript, "--output", os.path.join(d, "dte-out.bin")], None, 0, "", ""),
        (["insert", dte, dtedata, dtescript, "--greedy", "--output", os.path.join(d, "never.bin")], None, 1, "",
         "tekst potrzebuje 3 bajty, a miejsce $00000000-$00000001 ma 2 bajty"),
        (["insert", cp, data], None, 2, "", "za mało"),
        (["patch", data, data], None, 2, "", "--ips"),
        (["patch", data, data, "--ips", "a", "--bps", "b"], None, 2, "", "jedno z"),
        (["patch", data, missing, "--bps", os.path.join(d, "never.bin")], None, 2, "", missing),
    ]


# Six 16-bit pointers at $100 to strings from $200; before them $FFFF, past
# the file's end, and after them $380, in the file but far from the strings.
POINTER_TABLE = (b"\xee" * 0xFE + b"\xff\xff"
                 + b"".join(n.to_bytes(2, "little") for n in (0x200, 0x205, 0x20A, 0x210, 0x218, 0x21E))
                 + (0x380).to_bytes(2, "little") + b"\xee" * (0x400 - 0x10E))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, corpus, RUNNER[:] = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    with tempfile.TemporaryDirectory(prefix="morvane-tbl-") as d:
        files = {"cp1250.tbl": CP1250_TABLE, "utf8.tbl": UTF8_TABLE, "data.bin": DATA,
                 "dup.tbl": "41=A\n42=ą\n41=B\n43=ą\n".encode("utf-8"),
                 "bad.txt": BAD_SCRIPT, "room.txt": ROOM_SCRIPT, "fit.txt": b"#JMP($A,$C)\nCCC\n",
                 "param.txt": b"#JMP($0,$8)\nB[area]A\n",
                 "translated.bin": DATA[:10] + b"\x43\xff\x41" + DATA[13:],
                 "pointed.bin": b"\x08\x80\x0b\x80\x08\x80\xee\xee" + DATA[10:] + b"\xee",
                 "table.bin": POINTER_TABLE,
                 "community.tbl": COMMUNITY_TABLE, "community.bin": COMMUNITY_DATA,
                 "planted.bin": b"\x00" * 0x10 + bytes([0x87, 0x84, 0x8B, 0x8B, 0x8E]) + b"\x00\x00",
                 "lines.tbl": b"41=A\n0D=x\n*=0A\n",
                 "dte.tbl": b"74=t\n68=h\n65=e\n72=r\n80=the\n82=th\n83=ere\n/FF\n",
                 "dte.bin": b"\x80\x81\xff", "dte.txt": b"#JMP($0,$1)\nthere\n",
                 "the.tbl": b"74=t\n68=h\n65=e\n20= \n/FF\n", "the-script.txt": b"#JMP($0,$B)\nthe the the{/}\n\n",
                 "the.txt": b"the the the\n", "polish.txt": "ąB ąB ąB\n".encode("utf-8"),
                 os.path.join("zażółć", "gęślą jaźń.tbl"): "01=ż\n02=ó\n03=ł\n04=w\n".encode("utf-8")}
        os.mkdir(os.path.join(d, "zażółć"))
        for name, content in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(content)
            os.utime(os.path.join(d, name), (1_000_000_000, 1_000_000_000))
        before = {name: os.stat(os.path.join(d, name)) for name in files}

        all_cases = cases(d, corpus)
        for command in ("decode", "encode", "check", "relsearch", "dump", "insert", "pointers", "patch", "dictionary"):
            all_cases.append(([command, "--help"], None, 0, None, ""))
        all_cases.append((["--help"], None, 0, None, ""))

        for args, stdin, status, stdout, stderr in all_cases:
            result = run(program, args, stdin.encode() if stdin else None)
            out = result.stdout if isinstance(stdout, bytes) else result.stdout.decode("utf-8", "replace")
            err = result.stderr.decode("utf-8", "replace")
            problems = []
            if result.returncode != status:
                problems.append(f"exit {result.returncode}, not {status}")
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

        for name, info in before.items():
            now = os.stat(os.path.join(d, name))
            with open(os.path.join(d, name), "rb") as f:
                if f.read() != files[name] or now.st_mtime_ns != info.st_mtime_ns:
                    failures.append(f"{name} was written to")
        if os.path.exists(os.path.join(d, "never.bin")):
            failures.append("a refused insert wrote its output")

        failures += insert_checks(program, d, corpus)

    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

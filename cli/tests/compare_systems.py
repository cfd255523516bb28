#!/usr/bin/env python3
"""morvane-tbl built for this system and for another (run by RUNNER, e.g.
wine) must answer alike: for every table of the corpus, decode, encode, check
and relsearch give the same exit status and byte for byte the same standard
output and standard error on both.

Usage: compare_systems.py NATIVE_TBL OTHER_TBL CORPUS_DIR RUNNER...
"""

import os
import subprocess
import sys
import tempfile


def commands(table, data, native):
    yield ["decode", table, table]
    yield ["decode", table, data, "--offset", "0x20", "--length", "200"]
    # Encoding what the table reads the data as, its line ends left out:
    # every byte comes back, as an entry's text or as <$XX>.
    text = subprocess.run([native, "decode", table, data, "--length", "512"], capture_output=True,
                          timeout=60).stdout.decode("utf-8").replace("\n", "")
    yield ["encode", table, text]
    yield ["encode", table], text + "\n"
    yield ["encode", table, "Tekst z łamaniem\n{/}"]
    yield ["check", table]
    yield ["relsearch", table, "table"]
    yield ["relsearch", data, "Morvane"]
    # Files that cannot be read: the same words for the same reason.
    folder = os.path.dirname(data)
    yield ["decode", table, os.path.join(folder, "brak.bin")]
    yield ["relsearch", folder, "Morvane"]


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    native, other, corpus, runner = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    tables = sorted(os.path.join(corpus, name) for name in os.listdir(corpus) if name.endswith(".tbl"))
    failures = []
    runs = 0
    with tempfile.TemporaryDirectory(prefix="morvane-systems-") as d:
        data = os.path.join(d, "data.bin")
        with open(data, "wb") as f:
            # Every byte, and a word in a shifted alphabet (A = 0x80).
            f.write(bytes(range(256)) * 2 + bytes(0x80 + ord(c) - ord("A") for c in "Morvane"))
        for table in tables:
            for command in commands(table, data, native):
                args, stdin = (command, None) if isinstance(command[0], str) else command
                results = [subprocess.run([*prefix, program, *args], input=(stdin or "").encode(),
                                          capture_output=True, timeout=60)
                           for prefix, program in (([], native), (runner, other))]
                runs += 1
                a, b = results
                for what, x, y in (("exit status", a.returncode, b.returncode),
                                   ("standard output", a.stdout, b.stdout),
                                   ("standard error", a.stderr, b.stderr)):
                    if x != y:
                        failures.append(f"{' '.join(args)}: {what} {x!r} here, {y!r} there")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{runs} commands over {len(tables)} tables:", "the same" if not failures else f"{len(failures)} differ")
    return 1 if failures or not tables else 0


if __name__ == "__main__":
    sys.exit(main())

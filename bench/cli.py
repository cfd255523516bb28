#!/usr/bin/env python3
"""morvane-tbl's commands timed as whole processes against the plain work
they do: decode and encode of 64 MiB against cat of the same bytes, the
table's set-up (a one-byte decode) against reading the table, check against
the set-up, dump and insert of 16 MiB against a decode of the same range.

Each pair runs alternately (A B A B ...) after a warm-up; each figure is the
ratio of the two medians of wall time, with the peak memory of the command
against the size it is bounded by.

    bench/cli.py BUILD_DIR [--runs N] [--only NAME]
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MiB = 1 << 20


def run(command, stdin=None, stdout=None):
    """Wall seconds, peak memory (bytes), exit code and CPU seconds of one
    process."""
    with open(stdin or os.devnull, 'rb') as given, open(stdout or os.devnull, 'wb') as taken:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=given, stdout=taken, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_maxrss * 1024, process.returncode, usage.ru_utime + usage.ru_stime


def compare(name, a, b, runs, goal, memory_bound=None, memory_goal=None, stdin_a=None, stdin_b=None):
    """Runs a and b alternately and prints the ratio of their median walls."""
    run(a, stdin_a)
    run(b, stdin_b)
    walls_a, walls_b, cpu_a, cpu_b, peak, codes = [], [], [], [], 0, set()
    for _ in range(runs):
        wall, memory, code, cpu = run(a, stdin_a)
        walls_a.append(wall)
        cpu_a.append(cpu)
        peak = max(peak, memory)
        codes.add(code)
        wall, _, _, cpu = run(b, stdin_b)
        walls_b.append(wall)
        cpu_b.append(cpu)
    ratio = statistics.median(walls_a) / statistics.median(walls_b)
    # CPU time tells a slower program from a machine busy with other work.
    cpu_ratio = statistics.median(cpu_a) / max(statistics.median(cpu_b), 1e-3)
    line = (f'{name:<34} {statistics.median(walls_a) * 1e3:8.1f} ms / {statistics.median(walls_b) * 1e3:8.1f} ms'
            f' = {ratio:5.2f} (goal <= {goal}), cpu {cpu_ratio:5.2f}')
    if memory_bound:
        line += f'   peak {peak / MiB:7.1f} MiB = {peak / memory_bound:4.2f} x (goal <= {memory_goal})'
    line += f'   exit {sorted(codes)}'
    print(line, flush=True)
    return ratio


def write_random(path, size, seed):
    random.seed(seed)
    with open(path, 'wb') as out:
        out.write(random.randbytes(size))


def write_table256(path):
    """One key for each byte, each a character of its own: printable ASCII
    as itself, the rest as letters past Latin-1."""
    with open(path, 'w', encoding='utf-8', newline='\r\n') as out:
        for byte in range(256):
            text = chr(byte) if 0x21 <= byte <= 0x7E and chr(byte) not in '<{' else chr(0x100 + byte)
            out.write(f'{byte:02X}={text}\n')


def table_keys(path):
    """The keys of a small table as the script generator needs them: entry
    keys with their parameter counts, and end keys."""
    keys, ends = [], []
    with open(path, 'rb') as table:
        for raw in table.read().splitlines():
            line = raw.decode('utf-8', 'replace')
            control = line.startswith('$')
            body = line[1:] if control else line
            if line[:1] in '/*' and len(line) >= 3:
                digits = line[1:].lstrip('=')[:2]
                if line[0] == '/':
                    ends.append(bytes.fromhex(digits))
                continue
            digits, sep, text = body.partition('=')
            if not sep or len(digits) % 2 or not digits or not text:
                continue
            try:
                key = bytes.fromhex(digits)
            except ValueError:
                continue
            parameters = text.count(',') if control else 0
            keys.append((key, parameters))
    return keys, ends


def write_strings(path, table, size, seed):
    """Strings of the table's keys (parameters after control codes), each
    ended by its end key when it has one."""
    rng = random.Random(seed)
    keys, ends = table_keys(table)
    parts, written = [], 0
    while written < size:
        string = bytearray()
        for _ in range(rng.randint(5, 60)):
            key, parameters = rng.choice(keys)
            string += key + bytes(rng.randrange(1, 128) for _ in range(parameters))
        if ends:
            string += ends[0]
        parts.append(bytes(string))
        written += len(string)
    with open(path, 'wb') as out:
        out.write(b''.join(parts)[:size])


def prepare(folder, build, tbl):
    subprocess.run([os.path.join(build, 'bench', 'bench_cli_data'), folder], check=True)
    table256, data = os.path.join(folder, '256.tbl'), os.path.join(folder, 'data.bin')
    text, one = os.path.join(folder, 'text.txt'), os.path.join(folder, 'one.bin')
    write_table256(table256)
    write_random(data, 64 * MiB, 1)
    write_random(one, 1, 2)
    with open(data, 'rb') as given, open(text, 'wb') as out:
        subprocess.run([tbl, 'decode', table256, data], stdin=given, stdout=out, check=True)
    with open(text, 'r+b') as out:
        kept = out.read(64 * MiB)
        while kept and kept[-1] & 0xC0 == 0x80:   # no character cut in two
            kept = kept[:-1]
        out.truncate(len(kept) - (1 if kept and kept[-1] >= 0xC0 else 0))


def main():
    if sys.argv[1:2] == ['--prepare']:
        return prepare(sys.argv[2], sys.argv[3], sys.argv[5])
    if sys.argv[1:2] == ['--strings']:
        return write_strings(sys.argv[2], sys.argv[3], 16 * MiB, 3)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build')
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--only', help='run only the figures whose name contains this')
    parser.add_argument('--program', help='the morvane-tbl to time (default: the one in BUILD_DIR)')
    options = parser.parse_args()
    tbl = options.program or os.path.join(options.build, 'cli', 'morvane-tbl')
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    corpus = os.path.join(source, 'tests', 'data', 'corpus')
    folder = tempfile.mkdtemp(prefix='morvane-cli-bench-')
    wanted = lambda name: not options.only or options.only in name
    try:
        # Made by a process of its own: a command started from this one would
        # count the memory this one touched as its own peak.
        subprocess.run([sys.executable, __file__, '--prepare', folder, options.build, '--program', tbl], check=True)
        big5, large = os.path.join(folder, 'big5.tbl'), os.path.join(folder, 'large.tbl')
        table256, data = os.path.join(folder, '256.tbl'), os.path.join(folder, 'data.bin')
        text, one = os.path.join(folder, 'text.txt'), os.path.join(folder, 'one.bin')
        runs = options.runs
        cat = lambda path: ['cat', path]
        if wanted('decode'):
            compare('decode 64 MiB / cat', [tbl, 'decode', table256, data], cat(data), runs, 10)
        if wanted('encode'):
            compare('encode 64 MiB / cat', [tbl, 'encode', table256], ['cat'], runs, 20,
                    stdin_a=text, stdin_b=text)
        setup = {}
        for name, table in (('Big5-style', big5), ('one-byte', large)):
            setup[name] = [tbl, 'decode', table, one]
            size = os.path.getsize(table)
            if wanted('set-up'):
                compare(f'set-up {name} / cat table', setup[name], cat(table), runs, 5, size, 2)
            if wanted('check'):
                compare(f'check {name} / set-up', [tbl, 'check', table], setup[name], runs, 2, size, 2)
                report = os.path.join(folder, 'check.txt')
                run([tbl, 'check', table], stdout=report)
                with open(report, 'rb') as lines:
                    print(f'{"":<34} check {name}: {sum(1 for _ in lines)} lines of output')
        for name in ('mgsgbLz--table.tbl', 'armips--encoding.tbl', 'Sanqui-romhacking--medarot1.tbl'):
            if not (wanted('dump') or wanted('insert')):
                break
            table, strings = os.path.join(corpus, name), os.path.join(folder, 'strings.bin')
            script, output = os.path.join(folder, 'script.txt'), os.path.join(folder, 'inserted.bin')
            subprocess.run([sys.executable, __file__, '--strings', strings, table], check=True)
            decode = [tbl, 'decode', table, strings, '--length', str(16 * MiB)]
            short = name.split('--')[0]
            if wanted('dump'):
                compare(f'dump 16 MiB {short} / decode', [tbl, 'dump', table, strings], decode, runs, 3, 16 * MiB, 4)
            run([tbl, 'dump', table, strings], stdout=script)
            if wanted('insert'):
                compare(f'insert 16 MiB {short} / decode', [tbl, 'insert', table, strings, script, '--output', output],
                        decode, runs, 2, 16 * MiB, 4)
    finally:
        shutil.rmtree(folder)


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Start-up time and memory of Morvane, beside two minimal Qt Widgets
programs from the same build: one empty main window
(bench/minimal_window.cpp), and one with a menu bar of a few items and a
label (bench/minimal_text_window.cpp), which pays the font set-up that any
window with text pays.

    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build --target morvane minimal_window minimal_text_window
    bench/startup.py build [--runs 15]

Each run starts the program in a private Xvfb and takes:
- time: from starting the process until the window system reports its main
  window mapped (a MapNotify seen on the root window);
- memory: the peak resident set (VmHWM) once the program, its window
  mapped, has gone idle in its event loop;
- CPU time: what the process had used when its window was seen mapped
  (from /proc/PID/schedstat), which other work on the machine does not
  lengthen as it does the time.
The programs take turns (in turned order each run), after one unmeasured
start each to warm the disk cache. Printed: median and lowest time, median
memory, and the program's figures over each minimal window's. Needs Xvfb
and Python 3.
"""

import argparse
import os
import select
import signal
import socket
import statistics
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from xserver import Xvfb  # noqa: E402

MAP_NOTIFY = 19
TIMEOUT = 30


class MapWatcher:
    """A bare X11 client that hears every top-level window being mapped."""

    def __init__(self, display):
        number = display.lstrip(":").split(".")[0]
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(f"/tmp/.X11-unix/X{number}")
        # Connection set-up, little-endian, protocol 11.0, no authorisation.
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._read(8)
        body = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        if head[0] != 1:
            raise RuntimeError("the X server refused the connection")
        vendor_length, formats = struct.unpack_from("<H", body, 16)[0], body[21]
        first_screen = 32 + (vendor_length + 3) // 4 * 4 + 8 * formats
        root = struct.unpack_from("<I", body, first_screen)[0]
        # ChangeWindowAttributes(root, event-mask = SubstructureNotify).
        self.sock.sendall(struct.pack("<BxHIII", 2, 4, root, 1 << 11, 1 << 19))

    def _read(self, size):
        data = b""
        while len(data) < size:
            chunk = self.sock.recv(size - len(data))
            if not chunk:
                raise RuntimeError("the X server closed the connection")
            data += chunk
        return data

    def wait_map(self, deadline):
        """Waits for the next mapping of an ordinary (not override-redirect)
        window; returns the time it was heard."""
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                raise TimeoutError("no window was mapped")
            event = self._read(32)
            code = event[0] & 0x7F
            if code == 0:
                raise RuntimeError(f"X error {event[1]}")
            if code == MAP_NOTIFY and not event[12]:
                return time.monotonic()

    def close(self):
        self.sock.close()


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])   # utime + stime


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def wait_idle(pid, quiet=0.15, timeout=TIMEOUT):
    """Waits until the process has used no CPU time for quiet seconds."""
    deadline = time.monotonic() + timeout
    ticks, since = cpu_ticks(pid), time.monotonic()
    while time.monotonic() - since < quiet:
        if time.monotonic() > deadline:
            raise TimeoutError("the program never went idle")
        time.sleep(0.01)
        now = cpu_ticks(pid)
        if now != ticks:
            ticks, since = now, time.monotonic()


def measure(program, xvfb, watcher, workdir):
    env = xvfb.env(HOME=workdir, XDG_CONFIG_HOME=workdir, XDG_RUNTIME_DIR=workdir)
    start = time.monotonic()
    process = subprocess.Popen([program], cwd=workdir, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        mapped = watcher.wait_map(start + TIMEOUT)
        cpu = cpu_ns(process.pid) / 1e9
        wait_idle(process.pid)
        return mapped - start, peak_rss_kib(process.pid), cpu
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build folder")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    programs = {
        "morvane": os.path.join(build, "morvane"),
        "minimal window": os.path.join(build, "bench", "minimal_window"),
        "menu and label": os.path.join(build, "bench", "minimal_text_window"),
    }
    for path in programs.values():
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is not built")

    workdir = os.path.join(build, "bench", "startup-home")
    os.makedirs(workdir, mode=0o700, exist_ok=True)
    times = {name: [] for name in programs}
    memory = {name: [] for name in programs}
    cpu = {name: [] for name in programs}
    with Xvfb() as xvfb:
        watcher = MapWatcher(xvfb.display)
        try:
            for path in programs.values():
                measure(path, xvfb, watcher, workdir)
            for run in range(args.runs):
                order = list(programs.items())
                shift = run % len(order)
                order = order[shift:] + order[:shift]
                for name, path in order:
                    seconds, kib, cpu_seconds = measure(path, xvfb, watcher, workdir)
                    times[name].append(seconds)
                    memory[name].append(kib)
                    cpu[name].append(cpu_seconds)
        finally:
            watcher.close()

    print(f"{args.runs} runs each, Xvfb {xvfb.size}")
    print(f"{'':16}{'median ms':>10}{'lowest ms':>10}{'CPU ms':>8}{'peak RSS MiB':>14}")
    for name in programs:
        print(f"{name:16}{statistics.median(times[name]) * 1000:10.1f}"
              f"{min(times[name]) * 1000:10.1f}"
              f"{statistics.median(cpu[name]) * 1000:8.1f}"
              f"{statistics.median(memory[name]) / 1024:14.1f}")
    ours, *bases = programs
    for base in bases:
        print(f"ratio to {base + ':':16}"
              f" time {statistics.median(times[ours]) / statistics.median(times[base]):.2f}"
              f" (lowest {min(times[ours]) / min(times[base]):.2f}),"
              f" CPU {statistics.median(cpu[ours]) / statistics.median(cpu[base]):.2f},"
              f" memory {statistics.median(memory[ours]) / statistics.median(memory[base]):.2f}")


if __name__ == "__main__":
    main()

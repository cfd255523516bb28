"""A private X server (Xvfb) for the tests and benchmarks that need real
windows: started on a free display, stopped when done."""

import os
import select
import shutil
import struct
import subprocess
import tempfile
import time


class XvfbUnavailable(Exception):
    """The X server could not be started on this machine."""


def end_process(process):
    """Ends a server started here, gently first."""
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Started:
    """A server that starts on entering a with block and stops on leaving."""

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()


class Xvfb(Started):
    """Xvfb on the first free display. With a framebuffer folder, the screen
    is also kept there as an XWD image, for reading pixels."""

    def __init__(self, size="1024x768x24", framebuffer=False, start_timeout=20):
        self.size = size
        self.framebuffer = framebuffer
        self.start_timeout = start_timeout
        self.process = None
        self.display = None
        self._fbdir = None
        self._log = None

    def start(self):
        if shutil.which("Xvfb") is None:
            raise XvfbUnavailable("Xvfb is not installed")
        command = ["Xvfb", "-screen", "0", self.size, "-nolisten", "tcp", "-noreset"]
        if self.framebuffer:
            self._fbdir = tempfile.mkdtemp(prefix="xvfb-fb-")
            command += ["-fbdir", self._fbdir]
        # Xvfb picks a free display itself and writes its number to this pipe
        # once it accepts clients.
        read_end, write_end = os.pipe()
        command += ["-displayfd", str(write_end)]
        self._log = tempfile.TemporaryFile()
        try:
            self.process = subprocess.Popen(command, pass_fds=[write_end],
                                            stdout=subprocess.DEVNULL, stderr=self._log)
        except OSError as error:
            os.close(read_end)
            os.close(write_end)
            self.stop()
            raise XvfbUnavailable(f"Xvfb did not start: {error}") from error
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + self.start_timeout
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([pipe], [], [], left)[0]:
                    break
                chunk = pipe.read(64)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            self.process.kill()
            self.process.wait()
            self._log.seek(0)
            errors = self._log.read().decode(errors="replace").strip()
            self.process = None
            self.stop()
            raise XvfbUnavailable("Xvfb gave no display" + (f": {errors}" if errors else ""))
        self.display = ":" + number.strip().decode()

    def stop(self):
        if self.process is not None:
            end_process(self.process)
            self.process = None
        self._remove_fbdir()
        if self._log is not None:
            self._log.close()
            self._log = None

    def _remove_fbdir(self):
        if self._fbdir is not None:
            shutil.rmtree(self._fbdir, ignore_errors=True)
            self._fbdir = None

    def env(self, **extra):
        """The environment for a client of this server."""
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env.update(extra)
        return env

    def screen(self):
        """The screen as it is now (needs framebuffer=True)."""
        with open(self._screen_file(), "rb") as f:
            return Screen(f.read())

    def save_screen(self, path):
        """Keeps a copy of the screen, as an XWD image (needs framebuffer=True)."""
        shutil.copy(self._screen_file(), path)

    def _screen_file(self):
        return os.path.join(self._fbdir, "Xvfb_screen0")


class Screen:
    """Pixels of an XWD image, as opaque values that compare equal when the
    colours are equal."""

    def __init__(self, data):
        header = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = header[0], header[4], header[5]
        self._bytes_per_pixel = header[11] // 8
        self._bytes_per_line = header[12]
        colours = header[19]
        self._data = data
        self._offset = header_size + colours * 12

    def pixel(self, x, y):
        i = self._offset + y * self._bytes_per_line + x * self._bytes_per_pixel
        return self._data[i:i + 3]


class Openbox(Started):
    """The openbox window manager on an X server, for the tests whose faults
    only show with one: stacking, always-on-top windows, where the keyboard
    goes when a window opens or closes."""

    def __init__(self, xvfb, start_timeout=20):
        self.xvfb = xvfb
        self.start_timeout = start_timeout
        self.process = None

    def start(self):
        if shutil.which("openbox") is None:
            raise XvfbUnavailable("openbox is not installed")
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=self.xvfb.env(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + self.start_timeout
        while not self.running():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise XvfbUnavailable("openbox did not start")
            time.sleep(0.05)

    def running(self):
        """Whether the window manager has taken the screen (it names itself
        on the root window)."""
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.xvfb.env(),
                                capture_output=True, text=True)
        return "window id #" in result.stdout

    def stop(self):
        if self.process is not None:
            end_process(self.process)
            self.process = None

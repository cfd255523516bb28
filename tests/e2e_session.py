#!/usr/bin/env python3
"""The whole program as a user meets it: Morvane runs in its own X server
under a window manager (openbox) and is driven by real mouse clicks and key
presses (xdotool), each going to whichever window has the keyboard, as a
user's do. The session types cells, runs the fill, number, clear, undo and
delete commands by their shortcuts, applies a relative-search hit and copies
decoded text out of the preview, changes a game file's bytes and text in
its window and saves it, switches a UTF-8 table's encoding from the
menu and edits a multi-byte entry in its window, opens tables through the
open dialog and
saves through the save dialog, each time typing the name and pressing Enter;
the files written must hold exactly the bytes the keystrokes give, and the
window title, read from the window system, must follow. Every message box
must come up above the tool windows, with the keyboard; the program's own
tool windows open beside the main window and stay above it, not above
other programs.

Usage: e2e_session.py MORVANE CORPUS_DIR
Exit 77 (skipped) when no X server can be started here; with
MORVANE_E2E_REQUIRED=1 that is a failure instead.
"""

import difflib
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xserver import Openbox, Xvfb, XvfbUnavailable  # noqa: E402

SKIPPED = 77
TIMEOUT = 30          # seconds for any one thing to happen; generous for busy machines
COL_WIDTH, ROW_HEIGHT = 20, 15   # the grid's size at start
OPENED = "armips--encoding.tbl"
UTF8_OPENED = "own--bom-crlf.tbl"   # UTF-8 with a byte order mark, CR LF, one 2-byte key
# What a save of OPENED, unedited, writes.
OPENED_SAVED = (b"20= \r\n48=H\r\n57=W\r\n64=d\r\n65=e\r\n68=h\r\n6C=l\r\n6F=o\r\n"
                b"72=r\r\n77=w\r\n/=80\r\n"
                b"909192=w\xc3\xb6rl\r\nA0A1A2A3A4=w\xc3\xb6rld\r\nB0B1=\xc3\xb6rld\r\n")


class Failure(Exception):
    pass


# Five capitals, 5x7, in 1bpp 8x8 tiles (a byte a row, the left pixel in
# the high bit): the tiles window recognises them.
FONT_SHAPES = [
    [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    ["###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."],
    ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
]
FONT_TILES = b"".join(bytes(sum(1 << (6 - x) for x, c in enumerate(row) if c == "#") for row in shape) + b"\0"
                      for shape in FONT_SHAPES)


def wait_for(what, check, timeout=TIMEOUT):
    """Polls check() until it returns something true, and returns that.
    what names it, or is a function that names it at the moment of failure."""
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(0.05)


class Session:
    """Morvane on an X server, and the user's hands."""

    def __init__(self, xvfb, program, workdir, args=()):
        self.xvfb = xvfb
        self.env = xvfb.env(HOME=workdir, XDG_CONFIG_HOME=os.path.join(workdir, "config"),
                            XDG_RUNTIME_DIR=workdir)
        self.log = open(os.path.join(workdir, "morvane.log"), "w+b")
        self.process = subprocess.Popen([program, *args], cwd=workdir, env=self.env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.main = None
        self.rows = self.cols = None

    def wait_ready(self):
        """Waits for the main window and its grid on the screen."""
        self.main = wait_for("the main window", lambda: self.dialogs(known=()))[0]
        self.rows, self.cols = wait_for("the grid to be drawn", self.find_grid)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    # ---- The window system

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise Failure(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
        return result.stdout

    def windows(self):
        """The program's mapped windows, popups and all."""
        if self.process.poll() is not None:
            raise Failure(f"morvane ended with code {self.process.returncode}")
        return subprocess.run(["xdotool", "search", "--all", "--onlyvisible",
                               "--pid", str(self.process.pid), "--name", ""],
                              env=self.env, capture_output=True, text=True).stdout.split()

    def dialogs(self, known):
        """The program's mapped windows that are not popups, other than known."""
        return [w for w in self.windows() if w not in known and not self.is_popup(w)]

    def popups(self):
        return [w for w in self.windows() if self.is_popup(w)]

    def is_popup(self, window):
        info = subprocess.run(["xwininfo", "-id", window], env=self.env,
                              capture_output=True, text=True).stdout
        return "Override Redirect State: yes" in info

    def title(self, window=None):
        return self.xdotool("getwindowname", window or self.main).rstrip("\n")

    def name(self, window):
        """The window's title, or what it is when it has none."""
        result = subprocess.run(["xdotool", "getwindowname", window], env=self.env,
                                capture_output=True, text=True)
        return result.stdout.rstrip("\n") if result.returncode == 0 else f"window {window or 'none'}"

    def active(self):
        result = subprocess.run(["xdotool", "getactivewindow"], env=self.env,
                                capture_output=True, text=True)
        return result.stdout.strip()

    def expect_active(self, window):
        """Waits until the window manager gives window the keyboard."""
        wait_for(lambda: f"{self.name(window)!r} ({window}) to have the keyboard (it is with "
                         f"{self.name(self.active())!r}, {self.active()})",
                 lambda: self.active() == window)

    def stacking(self):
        """The managed windows, bottom first."""
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.env,
                             capture_output=True, text=True).stdout
        return [str(int(w, 16)) for w in out.split("#", 1)[-1].replace(",", " ").split()]

    def frame(self, window):
        """The window's place and size on the screen with the window
        manager's frame: x, y, width, height."""
        info = subprocess.run(["xwininfo", "-id", window], env=self.env,
                              capture_output=True, text=True).stdout
        g = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        x, y, width, height = (int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                                   "Width", "Height"))
        out = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=self.env,
                             capture_output=True, text=True).stdout
        left, right, top, bottom = (int(n) for n in out.split("=", 1)[1].split(",")) if "=" in out else (0,) * 4
        return x - left, y - top, width + left + right, height + top + bottom

    def keys(self, *keys, window=None):
        """Presses keys where the keyboard is, which must be window."""
        self.expect_active(window or self.main)
        self.xdotool("key", *keys)

    def type(self, text, window=None):
        self.expect_active(window or self.main)
        self.xdotool("type", "--delay", 20, text)

    # ---- The grid

    def find_grid(self):
        """Where the grid's rows and columns are, read from the screen: its
        lines are one-pixel lines of one colour, a row height and a column
        width apart. Returns the centres of rows and columns 0 to 16."""
        # The window's own place on the screen, inside the window manager's
        # frame.
        info = subprocess.run(["xwininfo", "-id", self.main], env=self.env,
                              capture_output=True, text=True).stdout
        g = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        x, y, width, height = (int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                                   "Width", "Height"))
        screen = self.xvfb.screen()
        down = [screen.pixel(x + 2, y + i) for i in range(height)]
        row_line = first_of_lines(down, ROW_HEIGHT)
        if row_line is None:
            return None
        across = [screen.pixel(x + i, y + row_line - ROW_HEIGHT + 2) for i in range(width)]
        col_line = first_of_lines(across, COL_WIDTH)
        if col_line is None:
            return None
        rows = [row_line - ROW_HEIGHT // 2 + ROW_HEIGHT * r for r in range(17)]
        cols = [col_line - COL_WIDTH // 2 + COL_WIDTH * c for c in range(17)]
        return rows, cols

    def click_cell(self, byte):
        row, col = byte // 16 + 1, byte % 16 + 1
        self.xdotool("mousemove", "--window", self.main, self.cols[col], self.rows[row],
                     "click", "1")
        self.expect_active(self.main)

    # ---- Dialogs

    def open_dialog(self, *keys, window=None):
        """Presses keys and returns the window they open, which must come up
        with the keyboard."""
        before = self.dialogs(known=())
        self.keys(*keys, window=window)
        dialog = wait_for(f"a window after {' '.join(keys)}",
                          lambda: self.dialogs(known=before))[0]
        self.expect_active(dialog)
        return dialog

    def wait_closed(self, dialog):
        wait_for(lambda: f"{self.name(dialog)!r} to close",
                 lambda: dialog not in self.dialogs(known=()))

    def choose_file(self, path, *keys, window=None):
        """Opens a file dialog with keys pressed in window (the main window
        unless told), types the full name and presses Enter, as a user does.
        Afterwards nothing of the dialog may be left on the screen, and the
        keyboard is back in that window."""
        dialog = self.open_dialog(*keys, window=window)
        self.type(path, window=dialog)
        self.keys("Return", window=dialog)
        self.wait_closed(dialog)
        self.expect_active(window or self.main)
        wait_for(f"the popups of the dialog after {' '.join(keys)} to close",
                 lambda: not self.popups())

    def expect_above_main_window_only(self, tool):
        """The tool window stands above the main window, but another
        program's window, once active, stands above it."""
        other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "inny program"], env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            found = wait_for("the other program's window", lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--class", "xmessage"], env=self.env,
                capture_output=True, text=True).stdout.split())
            self.xdotool("windowactivate", found[0])
            wait_for(lambda: f"the other program above {self.title(tool)!r} (stacking {self.stacking()})",
                     lambda: found[0] in self.stacking()
                     and self.stacking().index(found[0]) > self.stacking().index(tool))
            self.xdotool("windowactivate", self.main)
            self.expect_active(self.main)
            stacking = self.stacking()
            if stacking.index(tool) < stacking.index(self.main):
                raise Failure(f"{self.title(tool)!r} went under the main window")
        finally:
            other.kill()
            other.wait()

    def expect_message_on_top(self, tool, *keys, window=None):
        """Presses keys that bring up a message box while the tool window is
        open: the box must stand above the tool window and have the
        keyboard; Enter closes it."""
        box = self.open_dialog(*keys, window=window)
        stacking = self.stacking()
        if stacking.index(box) < stacking.index(tool):
            raise Failure(f"{self.title(box)!r} opened under {self.title(tool)!r}")
        self.keys("Return", window=box)
        self.wait_closed(box)


def first_of_lines(pixels, spacing, count=16):
    """The first index where a one-pixel line starts a run of count + 1
    lines of one colour, spacing apart."""
    for i in range(1, len(pixels) - spacing * count):
        colour = pixels[i]
        if colour in (pixels[i - 1], pixels[i + 1]):
            continue
        if all(pixels[i + spacing * k] == colour for k in range(1, count + 1)):
            return i
    return None


def entries(cells):
    """A table file holding only entry lines, in byte order."""
    return b"".join(b"%02X=" % byte + text + b"\r\n" for byte, text in sorted(cells.items()))


def expect_file(path, expected):
    def matches():
        try:
            with open(path, "rb") as f:
                return f.read() == expected
        except FileNotFoundError:
            return False
    try:
        wait_for(f"{path} to hold the expected bytes", matches)
    except Failure:
        try:
            with open(path, "rb") as f:
                found = f.read()
        except FileNotFoundError:
            found = None
        if found is None:
            raise Failure(f"{path} was not written")
        diff = difflib.unified_diff([repr(line) for line in expected.splitlines(True)],
                                    [repr(line) for line in found.splitlines(True)],
                                    "expected", "written", lineterm="", n=1)
        raise Failure(f"{path} does not hold the expected bytes:\n" + "\n".join(diff))


def apply_then_undo(session, tool, table, applied, before):
    """Zastosuj in `tool`, closed then; the table saved holds `applied`, and
    after one undo `before` again."""
    session.keys("alt+z", window=tool)
    session.keys("Escape", window=tool)
    session.wait_closed(tool)
    session.keys("ctrl+s")
    expect_file(table, applied)
    session.keys("ctrl+z")
    session.keys("ctrl+s")
    expect_file(table, before)


def expect_title(session, expected):
    wait_for(f"the title {expected!r} (now {session.title()!r})",
             lambda: session.title() == expected)


def run(session, workdir, corpus):
    expect_title(session, "Morvane")

    # Typing, and the commands that act at the clicked cell.
    session.click_cell(0x41)
    session.type("hi")
    session.click_cell(0x42)
    session.type("65")
    session.keys("alt+q")                 # number to character
    session.click_cell(0x30)
    session.keys("ctrl+l")                # digits
    session.click_cell(0x60)
    session.keys("ctrl+d")                # capital letters
    session.click_cell(0x80)
    session.keys("ctrl+m")                # small letters
    session.click_cell(0xE0)
    session.keys("ctrl+a")                # all codes, to the end of the table

    session.click_cell(0x63)
    delete = session.open_dialog("ctrl+u")
    if session.title(delete) != "Usuń":
        raise Failure(f"Ctrl+U opened {session.title(delete)!r}")
    session.keys("Return", window=delete)   # its default button, one cell
    session.keys("Escape", window=delete)
    session.wait_closed(delete)

    cells = {0x41: b"hi", 0x42: b"A"}
    cells.update({0x30 + i: bytes([0x30 + i]) for i in range(10)})
    cells.update({0x60 + i: bytes([0x41 + i]) for i in range(26)})
    cells.update({0x80 + i: bytes([0x61 + i]) for i in range(26)})
    cells.update({0xE0 + i: bytes([i]) for i in range(32)})
    del cells[0x63]
    typed = entries(cells)

    # Save as, by the menu's access keys; the name gets ".tbl".
    name = os.path.join(workdir, "typed")
    session.choose_file(name, "alt+p", "s")
    expect_file(name + ".tbl", typed)
    expect_title(session, "Morvane -" + name)

    # Clear all, then undo, each saved over the same file.
    session.keys("ctrl+q")
    session.keys("ctrl+s")
    expect_file(name + ".tbl", b"")
    session.keys("ctrl+z")
    session.keys("ctrl+s")
    expect_file(name + ".tbl", typed)

    # Relative search: "HELLO" planted in a binary with its A on A0. The
    # hit's alphabet goes into the table with one undo.
    binary = os.path.join(workdir, "game.bin")
    with open(binary, "wb") as f:
        f.write(bytes(range(0x40)) + bytes([0xA7, 0xA4, 0xAB, 0xAB, 0xAE]) + bytes(range(0x40)))
    search = session.open_dialog("alt+n", "z")
    if session.title(search) != "Szukanie względne":
        raise Failure(f"Alt+N, Z opened {session.title(search)!r}")
    session.choose_file(binary, "alt+p", window=search)
    session.type("HELLO", window=search)         # the word has the keyboard now
    session.keys("Return", window=search)        # search; the first hit is chosen
    letters = {0xA0 + i: bytes([0x41 + i]) for i in range(26)}
    apply_then_undo(session, search, name + ".tbl", entries({**cells, **letters}), typed)

    # The tiles: a font of five capitals drawn here (5x7 in 1bpp tiles,
    # after three other bytes) tied to the keys from 10, recognised, and
    # the proposals written with one undo.
    font_file = os.path.join(workdir, "font.bin")
    with open(font_file, "wb") as f:
        f.write(b"\x12\x34\x56" + FONT_TILES)
    # Then the same font tied to two-byte keys from 8140: the proposals
    # become two-byte entries, after the one-byte lines.
    capitals = {0x10 + i: bytes([0x41 + i]) for i in range(5)}
    two_byte = b"".join(b"%04X=" % (0x8140 + i) + bytes([0x41 + i]) + b"\r\n" for i in range(5))
    for first, applied in (("10", entries({**cells, **capitals})), ("8140", typed + two_byte)):
        tiles = session.open_dialog("alt+n", "k")
        if session.title(tiles) != "Kafelki":
            raise Failure(f"Alt+N, K opened {session.title(tiles)!r}")
        session.choose_file(font_file, "alt+p", window=tiles)
        session.keys("alt+a", "ctrl+a", window=tiles)
        session.type("3", window=tiles)
        session.keys("Return", "alt+k", "ctrl+a", window=tiles)
        session.type(first, window=tiles)
        session.keys("Return", "alt+r", window=tiles)
        apply_then_undo(session, tiles, name + ".tbl", applied, typed)

    # A game file in its window: hex typed at an offset, a text typed over
    # three bytes selected, then saved in place.
    text_file = os.path.join(workdir, "text.bin")
    with open(text_file, "wb") as f:
        f.write(bytes(16))
    game = session.open_dialog("alt+n", "g")
    if session.title(game) != "Plik gry":
        raise Failure(f"Alt+N, G opened {session.title(game)!r}")
    session.choose_file(text_file, "alt+p", window=game)
    session.keys("alt+a", window=game)
    session.type("2", window=game)
    session.keys("Return", window=game)           # the view has the keyboard at 2
    session.type("6768", window=game)             # H I in the typed table
    session.keys("shift+Right", "shift+Right", window=game)
    session.keys("alt+k", "ctrl+a", window=game)
    session.type("CAB", window=game)
    session.keys("ctrl+Return", window=game)      # Enter alone makes a line break
    wait_for(lambda: f"an unsaved mark in {session.title(game)!r}",
             lambda: session.title(game) == "Plik gry - text.bin*")
    expect_file(text_file, bytes(16))
    session.keys("ctrl+s", window=game)
    # "A" is on 42 as well as on 60: the lowest key is written.
    expect_file(text_file, bytes(2) + b"\x67\x68\x62\x42\x61" + bytes(9))
    wait_for(lambda: f"no unsaved mark in {session.title(game)!r}",
             lambda: session.title(game) == "Plik gry - text.bin")
    # Two lines over four bytes selected: one byte too many is refused whole,
    # then the text that fills them exactly is written, its line break the
    # table's (EA holds a line's end).
    session.keys("alt+a", "ctrl+a", window=game)
    session.type("8", window=game)
    session.keys("Return", "shift+Right", "shift+Right", "shift+Right", window=game)
    session.keys("alt+k", "ctrl+a", window=game)
    session.type("AB", window=game)
    session.keys("Return", window=game)
    session.type("CA", window=game)
    session.keys("ctrl+Return", window=game)
    session.keys("BackSpace", "ctrl+s", window=game)
    expect_file(text_file, bytes(2) + b"\x67\x68\x62\x42\x61" + bytes(9))
    session.keys("ctrl+Return", window=game)
    wait_for(lambda: f"an unsaved mark in {session.title(game)!r}",
             lambda: session.title(game) == "Plik gry - text.bin*")
    session.keys("ctrl+s", window=game)
    expect_file(text_file, bytes(2) + b"\x67\x68\x62\x42\x61\x00\x42\x61\xea\x62" + bytes(4))
    wait_for(lambda: f"no unsaved mark in {session.title(game)!r}",
             lambda: session.title(game) == "Plik gry - text.bin")
    session.keys("Escape", window=game)
    session.wait_closed(game)

    # The preview: bytes typed in hex show as text, which is copied from
    # there into a cell; a file opened in it leaves the keyboard there.
    preview = session.open_dialog("alt+n", "p")
    if session.title(preview) != "Podgląd":
        raise Failure(f"Alt+N, P opened {session.title(preview)!r}")
    session.type("67 68 88", window=preview)     # H I i in the typed table
    session.keys("Tab", "ctrl+a", "ctrl+c", window=preview)
    session.choose_file(binary, "alt+p", window=preview)
    session.keys("Escape", window=preview)
    session.wait_closed(preview)
    session.click_cell(0x20)
    session.keys("ctrl+v")
    session.click_cell(0x21)
    session.keys("ctrl+s")
    expect_file(name + ".tbl", entries({**cells, 0x20: b"HIi"}))

    # A real-world table, opened by typing its name, edited and saved; the
    # keys after each dialog go straight to the grid.
    table = os.path.join(workdir, "corpus", OPENED)
    session.choose_file(table, "ctrl+o")
    expect_title(session, "Morvane -" + table)
    session.click_cell(0x21)
    session.type("!")
    opened = os.path.join(workdir, "opened")
    session.choose_file(opened, "alt+p", "s")
    others = b"909192=w\xc3\xb6rl\r\nA0A1A2A3A4=w\xc3\xb6rld\r\nB0B1=\xc3\xb6rld\r\n"
    full = OPENED_SAVED.replace(b"20= \r\n", b"20= \r\n21=!\r\n")
    expect_file(opened + ".tbl", full)
    expect_title(session, "Morvane -" + opened)
    session.keys("ctrl+q")
    session.keys("ctrl+s")
    expect_file(opened + ".tbl", others)
    session.keys("ctrl+z")
    session.keys("ctrl+s")
    expect_file(opened + ".tbl", full)
    with open(table, "rb") as copy, open(os.path.join(corpus, OPENED), "rb") as original:
        if copy.read() != original.read():
            raise Failure("opening the table changed it")

    # A UTF-8 table: "ą" typed is stored as UTF-8 until the encoding is
    # switched from the menu, after which it is one byte; what was there
    # keeps its bytes. Then one multi-byte entry's text is edited in the
    # entries' window, and only its line changes.
    utf8 = os.path.join(workdir, "corpus", UTF8_OPENED)
    session.choose_file(utf8, "ctrl+o")
    expect_title(session, "Morvane -" + utf8)
    session.click_cell(0x42)
    session.type("ą")
    session.keys("ctrl+s")
    bom, a, space, a_ogonek = (b"\xef\xbb\xbf", b"41=A\r\n", b"8140=\xe3\x80\x80\r\n",
                               b"B9=\xc4\x85\r\n")
    expect_file(utf8, bom + a + b"42=\xc4\x85\r\n" + a_ogonek + space)
    session.keys("alt+n", "w")            # Windows-1250
    session.click_cell(0x43)
    session.type("ą")
    session.keys("ctrl+s")
    in_1250 = bom + a + b"42=\xc4\x85\r\n43=\xb9\r\n" + a_ogonek + space
    expect_file(utf8, in_1250)
    session.keys("alt+n", "u")            # back to UTF-8
    multibyte = session.open_dialog("alt+n", "b")
    if session.title(multibyte) != "Wpisy wielobajtowe":
        raise Failure(f"Alt+N, B opened {session.title(multibyte)!r}")
    session.keys("Right", window=multibyte)   # the first entry's text
    session.keys("Return", window=multibyte)  # Enter begins the edit
    session.type("ż", window=multibyte)
    session.keys("Return", window=multibyte)
    session.keys("alt+o", window=multibyte)
    session.wait_closed(multibyte)
    session.keys("ctrl+s")
    expect_file(utf8, in_1250.replace(space, b"8140=\xc5\xbc\r\n"))

    # The open dialog a second time.
    session.choose_file(name + ".tbl", "ctrl+o")
    expect_title(session, "Morvane -" + name + ".tbl")
    session.keys("ctrl+q")
    session.keys("ctrl+s")
    expect_file(name + ".tbl", b"")

    # Message boxes over the tool windows, which stay on top: the list
    # error of "Usuń" on the empty bookmark list, the count and the about
    # box with the delete dialog open.
    bookmarks = session.open_dialog("ctrl+b")
    session.expect_message_on_top(bookmarks, "alt+u", window=bookmarks)
    session.keys("Escape", window=bookmarks)
    session.wait_closed(bookmarks)
    delete = session.open_dialog("ctrl+u")
    session.click_cell(0x10)
    session.expect_message_on_top(delete, "ctrl+x")
    session.expect_message_on_top(delete, "alt+o")

    # The program's own tool windows open beside the main window where the
    # screen has room, and stay above it, but not above other programs.
    session.xdotool("windowmove", session.main, 0, 0)
    wait_for("the main window at the screen's corner", lambda: session.frame(session.main)[0] <= 0)
    hidden = session.open_dialog("alt+n", "n")
    if session.title(hidden) != "Wiersze niepokazane":
        raise Failure(f"Alt+N, N opened {session.title(hidden)!r}")
    mx, my, mw, mh = session.frame(session.main)
    tx, ty, tw, th = session.frame(hidden)
    if tx < mx + mw and mx < tx + tw and ty < my + mh and my < ty + th:
        raise Failure(f"{session.title(hidden)!r} at {(tx, ty, tw, th)} covers the main window at {(mx, my, mw, mh)}")
    session.expect_above_main_window_only(hidden)
    session.xdotool("windowactivate", hidden)
    session.keys("Escape", window=hidden)
    session.wait_closed(hidden)

    # Close from the menu.
    session.keys("alt+p", "k")
    try:
        code = session.process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("Zam&knij did not end the program")
    if code != 0:
        raise Failure(f"morvane ended with code {code}")


def drive(run, args=()):
    """Starts MORVANE (the first argument) with args in its own X server,
    with copies of the opened tables under the work folder's "corpus", and
    hands the session to run(session, workdir, corpus). Returns the exit code."""
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, corpus = (os.path.abspath(a) for a in sys.argv[1:])
    required = os.environ.get("MORVANE_E2E_REQUIRED") == "1"
    if any(shutil.which(tool) is None for tool in ("xdotool", "xwininfo", "xprop", "setxkbmap")):
        print("xdotool, xwininfo, xprop and setxkbmap are needed (scripts/deps test installs them)")
        return 1
    workdir = tempfile.mkdtemp(prefix="morvane-e2e-")
    # The table is opened from a copy, so that no slip can write over the
    # shared original.
    os.mkdir(os.path.join(workdir, "corpus"))
    for table in (OPENED, UTF8_OPENED):
        shutil.copy(os.path.join(corpus, table), os.path.join(workdir, "corpus"))
    try:
        with Xvfb(framebuffer=True) as xvfb, Openbox(xvfb):
            # The Polish keyboard our users have: "ą" is AltGr+A.
            subprocess.run(["setxkbmap", "pl"], env=xvfb.env(), check=True)
            session = None
            try:
                session = Session(xvfb, program, workdir, args)
                session.wait_ready()
                run(session, workdir, corpus)
            except Failure as failure:
                print(f"FAIL: {failure}")
                name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
                shot = os.path.abspath(f"{name}-failure.xwd")
                xvfb.save_screen(shot)
                print(f"the screen at that moment: {shot}")
                return 1
            finally:
                if session is not None:
                    log = session.close()
                    if log.strip():
                        print("morvane said:\n" + log)
    except XvfbUnavailable as reason:
        print(f"no X server: {reason}")
        return 1 if required else SKIPPED
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(drive(run))

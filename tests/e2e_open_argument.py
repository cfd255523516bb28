#!/usr/bin/env python3
"""Morvane started with a file name, as a desktop's file manager starts it
("morvane %f"): the file is open when the window comes, its full name in the
title and its cells in the grid (a plain save writes them back).

Usage: e2e_open_argument.py MORVANE CORPUS_DIR
Exit 77 (skipped) when no X server can be started here; with
MORVANE_E2E_REQUIRED=1 that is a failure instead.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_session import OPENED, OPENED_SAVED, drive, expect_file, expect_title  # noqa: E402

# Relative to the program's working folder, which is the session's work folder.
ARGUMENT = os.path.join("corpus", OPENED)


def run(session, workdir, corpus):
    table = os.path.join(workdir, ARGUMENT)
    expect_title(session, "Morvane -" + table)
    session.keys("ctrl+s")
    expect_file(table, OPENED_SAVED)


if __name__ == "__main__":
    sys.exit(drive(run, args=[ARGUMENT]))

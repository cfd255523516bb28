#!/usr/bin/env python3
"""The install puts the MIME type of table files where the desktop finds it:
installed into a fresh prefix, update-mime-database takes the type in (both
globs, the Polish comment), and the desktop entry opens such files
("morvane %f") and names that type. The AppStream metainfo that software
centres read names the same type and that desktop entry, and each program
has its manual page.

Usage: install_mime.py BUILD_DIR
Exit 77 (skipped) when update-mime-database is missing here; with
MORVANE_E2E_REQUIRED=1 that is a failure instead.
"""

import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SKIPPED = 77
TYPE = "text/x-character-table"
XML = "{http://www.freedesktop.org/standards/shared-mime-info}"
LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def check(prefix):
    mime = os.path.join(prefix, "share", "mime")
    subprocess.run(["update-mime-database", mime], check=True, capture_output=True)

    globs = {}
    with open(os.path.join(mime, "globs2"), encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                _weight, mime_type, pattern = line.rstrip("\n").split(":")[:3]
                globs[pattern] = mime_type
    problems = [f"{pattern} is {globs.get(pattern)}, not {TYPE}"
                for pattern in ("*.tbl", "*.tab") if globs.get(pattern) != TYPE]

    # The database's own entry for the type, as a file manager reads it.
    entry = ET.parse(os.path.join(mime, TYPE + ".xml")).getroot()
    comments = {c.get(LANG): c.text for c in entry.iter(XML + "comment")}
    if comments.get("pl") != "Tablica znaków":
        problems.append(f"the Polish comment is {comments.get('pl')!r}")

    desktop = configparser.ConfigParser(interpolation=None)
    desktop.optionxform = str
    desktop.read(os.path.join(prefix, "share", "applications", "morvane.desktop"),
                 encoding="utf-8")
    app = desktop["Desktop Entry"]
    if app.get("Exec") != "morvane %f":
        problems.append(f"Exec is {app.get('Exec')!r}")
    if TYPE not in app.get("MimeType", "").split(";"):
        problems.append(f"MimeType is {app.get('MimeType')!r}")

    metainfo_dir = os.path.join(prefix, "share", "metainfo")
    metainfos = os.listdir(metainfo_dir) if os.path.isdir(metainfo_dir) else []
    if len(metainfos) != 1:
        problems.append(f"share/metainfo holds {metainfos}, not one metainfo file")
    else:
        component = ET.parse(os.path.join(metainfo_dir, metainfos[0])).getroot()
        if metainfos[0] != component.findtext("id") + ".metainfo.xml":
            problems.append(f"{metainfos[0]} is not named after its id")
        if component.findtext("launchable") != "morvane.desktop":
            problems.append(f"the metainfo launches {component.findtext('launchable')!r}")
        if TYPE not in [m.text for m in component.iter("mediatype")]:
            problems.append(f"the metainfo does not name {TYPE}")

    for program in ("morvane", "morvane-tbl"):
        if not os.path.isfile(os.path.join(prefix, "share", "man", "man1", program + ".1.gz")):
            problems.append(f"no manual page for {program}")
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if shutil.which("update-mime-database") is None:
        print("update-mime-database is needed (scripts/deps test installs shared-mime-info)")
        return 1 if os.environ.get("MORVANE_E2E_REQUIRED") == "1" else SKIPPED
    with tempfile.TemporaryDirectory(prefix="morvane-install-") as prefix:
        subprocess.run(["cmake", "--install", sys.argv[1], "--prefix", prefix],
                       check=True, stdout=subprocess.DEVNULL)
        problems = check(prefix)
    for problem in problems:
        print("FAIL:", problem)
    if problems:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())

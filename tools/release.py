"""Packs the release zip: the program, its engine, the knock sound, the user README, the
script that runs it through Wine on Linux (stored executable) and the program's icon as
PNGs for a Linux menu entry, and writes SHA256SUMS beside it. The version is CMake's
(project(... VERSION ...) in CMakeLists.txt).
The zip is the same bytes for the same inputs: entries in a fixed order, each stamped
with SOURCE_DATE_EPOCH (the last commit's time; without it, the start of 1980) and a
fixed Unix mode. Names are stored as UTF-8 (the zip's language-encoding flag), so
木鱼.mp3 unpacks with its name on any system."""
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
VERSION = re.search(r"^project\(Sandalby VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text(), re.M)[1]
NAME = f"Sandalby-{VERSION}"
ZIP_NAME = f"{NAME}-win32.zip"
ZIP_EPOCH = 315532800  # 1980-01-01, the earliest time a zip entry can carry


def entry_time():
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", ZIP_EPOCH)), ZIP_EPOCH)
    return time.gmtime(epoch)[:6]


def entry(name, mode):
    info = zipfile.ZipInfo(f"{NAME}/{name}", date_time=entry_time())
    info.external_attr = (0o100000 | mode) << 16  # a regular file with this mode
    info.create_system = 3  # Unix, so unzip restores the mode
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def menu_icons(exe):
    """The exe's own icon group as PNGs, one per size: (name in the zip, bytes), largest
    first. Made here with icoutils, which a user's machine may lack; the launcher only
    copies them into the icon theme."""
    with tempfile.TemporaryDirectory() as work:
        group = Path(work) / "group.ico"
        subprocess.run(["wrestool", "-x", "-t14", "-o", str(group), str(exe)], check=True)
        subprocess.run(["icotool", "-x", "-o", work, str(group)], check=True)
        icons = []
        for png in Path(work).glob("*.png"):
            width, height = re.search(r"_(\d+)x(\d+)x\d+\.png$", png.name).groups()
            icons.append((int(width), f"icons/{width}x{height}.png", png.read_bytes()))
    return [(name, data) for _, name, data in sorted(icons, reverse=True)]


def contents(win_bin):
    """(name in the zip, mode, bytes), in the zip's order."""
    release = ROOT / "assets" / "release"
    readme = (release / "README.txt").read_text(encoding="utf-8")
    # Notepad-friendly: a byte-order mark and Windows line ends.
    readme_bytes = ("\ufeff" + readme.replace("\n", "\r\n")).encode("utf-8")
    return [("Sandalby.exe", 0o644, (win_bin / "Sandalby.exe").read_bytes()),
            ("ExuiKrnln.dll", 0o644, (win_bin / "ExuiKrnln.dll").read_bytes()),
            ("木鱼.mp3", 0o644, (win_bin / "木鱼.mp3").read_bytes()),
            ("README.txt", 0o644, readme_bytes),
            ("run-with-wine.sh", 0o755, (release / "run-with-wine.sh").read_bytes())] + \
        [(name, 0o644, data) for name, data in menu_icons(win_bin / "Sandalby.exe")]


def main(win_bin, out_dir):
    win_bin, out_dir = Path(win_bin), Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    out = out_dir / ZIP_NAME
    tmp = out.with_suffix(".tmp")
    with zipfile.ZipFile(tmp, "w") as z:
        for name, mode, data in contents(win_bin):
            z.writestr(entry(name, mode), data, compresslevel=9)
    tmp.replace(out)
    digest = hashlib.sha256(out.read_bytes()).hexdigest()
    (out_dir / "SHA256SUMS").write_text(f"{digest}  {out.name}\n")
    print(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

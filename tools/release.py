"""Packs the release zip: the program, its engine, the knock sound, the user README and
the script that runs it through Wine on Linux (stored executable).
Names are stored as UTF-8 (the zip's language-encoding flag), so 木鱼.mp3 unpacks with its
name on any system."""
import sys
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
VERSION = "1.0.0"


def main(win_bin, out_dir):
    win_bin, out_dir = Path(win_bin), Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    out = out_dir / f"Sandalby-{VERSION}-win32.zip"
    readme = (ROOT / "assets" / "release" / "README.txt").read_text(encoding="utf-8")
    # Notepad-friendly: a byte-order mark and Windows line ends.
    readme_bytes = ("\ufeff" + readme.replace("\n", "\r\n")).encode("utf-8")
    files = [("Sandalby.exe", win_bin / "Sandalby.exe"),
             ("ExuiKrnln.dll", win_bin / "ExuiKrnln.dll"),
             ("木鱼.mp3", win_bin / "木鱼.mp3")]
    tmp = out.with_suffix(".tmp")
    with zipfile.ZipFile(tmp, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, path in files:
            z.write(path, f"Sandalby-{VERSION}/{name}")
        z.writestr(f"Sandalby-{VERSION}/README.txt", readme_bytes)
        script = zipfile.ZipInfo(f"Sandalby-{VERSION}/run-with-wine.sh", date_time=(2024, 1, 1, 0, 0, 0))
        script.external_attr = 0o100755 << 16  # a regular file, rwxr-xr-x
        script.create_system = 3  # Unix, so unzip restores the mode
        script.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(script, (ROOT / "assets" / "release" / "run-with-wine.sh").read_bytes())
    tmp.replace(out)
    print(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

#!/usr/bin/env python3
"""Fails when a component includes a header of a component above it, or more of the sound
than its one interface. Each quoted include is resolved by its name against the tree's
headers; a name found only in folders the including component may not reach is a fault.

What may include what (a folder may always include its own headers):
  winapi/          nothing of ours
  engine/          winapi/
  sound/           winapi/
  kit/             engine/include/, winapi/
  widget/          kit/, engine/include/, sound/include/, winapi/, assets/
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ALLOWED = {
    "winapi": ["winapi"],
    "engine": ["engine", "winapi"],
    "sound": ["sound", "winapi"],
    "kit": ["kit", "engine/include", "winapi"],
    "widget": ["widget", "kit", "engine/include", "sound/include", "winapi", "assets"],
}
SOURCES = (".h", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def headers_by_name():
    found = {}
    for component in ALLOWED:
        for path in (ROOT / component).rglob("*"):
            if path.suffix in (".h", ".rc") or path.name.endswith(".h"):
                found.setdefault(path.name, []).append(path.relative_to(ROOT).as_posix())
    return found


def faults(root=ROOT):
    by_name = headers_by_name()
    out = []
    for component, reach in ALLOWED.items():
        for source in sorted((root / component).rglob("*")):
            if source.suffix not in SOURCES:
                continue
            for name in INCLUDE.findall(source.read_text(encoding="utf-8")):
                places = by_name.get(Path(name).name)
                if not places:
                    continue  # not one of ours (a system or generated header)
                if not any(p.startswith(r + "/") for p in places for r in reach):
                    out.append(f"{source.relative_to(root)}: includes \"{name}\" "
                               f"({', '.join(places)}), beyond {', '.join(reach)}")
    return out


if __name__ == "__main__":
    found = faults()
    for line in found:
        print(line)
    print(f"{len(found)} includes beyond their component's reach")
    sys.exit(1 if found else 0)

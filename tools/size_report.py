#!/usr/bin/env python3
"""What Sandalby.exe and ExuiKrnln.dll are made of: a markdown table of their bytes by
part (our libraries, libstdc++, libgcc, the MinGW runtime, libpng, zlib, resources).

Links both modules again as the Windows build does, unstripped and with a linker map, and
adds up the map's input sections by where they come from (code, read-only data, unwind
tables, data). The file sizes are those of the build's own stripped files.

Usage: tools/size_report.py [windows-build-dir]   (default: build/win, built already)
"""
import collections
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
MODULES = ("bin/Sandalby.exe", "bin/ExuiKrnln.dll")
SECTIONS = (".text", ".rdata", ".eh_frame", ".data")
OBJDUMP = "i686-w64-mingw32-objdump"

# Input file (as the map names it) -> part, first match wins.
PARTS = (
    (r"libstdc\+\+\.a", "libstdc++"),
    (r"libgcc(_eh)?\.a|crtbegin\.o|crtend\.o", "libgcc"),
    (r"libmingw(32|ex)\.a|libmsvcrt\.a|crt2u?\.o|dllcrt2\.o", "MinGW's C runtime"),
    (r"libpng16\.a", "libpng"),
    (r"libz\.a", "zlib"),
    (r"_delayed\.a", "delay-load stubs"),
    (r"module_runtime|static_libgcc_startup", "winapi/ (module start-up, terminate, throws)"),
    (r"widget/win32/", "widget/win32/"),
    (r"widget/logic/", "widget/logic/"),
    (r"kit/win32/", "kit/win32/"),
    (r"kit/core/", "kit/core/"),
    (r"engine/core/", "engine/core/"),
    (r"engine/win32/", "engine/win32/"),
)


def part_of(path):
    for pattern, name in PARTS:
        if re.search(pattern, path):
            return name
    return "other: " + Path(re.sub(r"\(.*\)$", "", path)).name


def link_command(build, module):
    """The build's own link command of the module, with its working directory."""
    lines = subprocess.run(["ninja", "-C", str(build), "-t", "commands", module], check=True,
                           capture_output=True, text=True).stdout.strip().splitlines()
    command = lines[-1]
    command = re.sub(r"^: && ", "", command)
    return re.sub(r" && :$", "", command)


def relink_with_map(build, module, into):
    """Links the module again into `into`, unstripped, and returns its map's path."""
    words = shlex.split(link_command(build, module))
    out = into / Path(module).name
    result = []
    skip = False
    for word in words:
        if skip:
            skip = False
            result.append(str(out))
            continue
        if word == "-o":
            skip = True
        elif word == "-s" or word.startswith("-Wl,--out-implib"):
            continue
        result.append(word)
    map_file = into / (Path(module).name + ".map")
    subprocess.run(result + [f"-Wl,-Map,{map_file}"], cwd=build, check=True)
    return map_file


def input_sections(map_file):
    """(output section, input section, input file, bytes) of every input section the map
    places in the output sections counted here."""
    found = []
    section = name = None
    lines = map_file.read_text(errors="replace").splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("Linker script and memory map"))
    for line in lines[start:]:
        top = re.match(r"^(\.\S+)(\s+0x[0-9a-f]+\s+0x[0-9a-f]+)?", line)
        if top:
            section = top.group(1)
            continue
        alone = re.match(r"^ (\S+)$", line)  # a long name, its address on the next line
        if alone:
            name = alone.group(1)
            continue
        entry = re.match(r"^ (\S*)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if entry and section in SECTIONS:
            size, path = int(entry.group(2), 16), entry.group(3).strip().replace("/./", "/")
            name = entry.group(1) or name
            if size and name and not path.startswith(("0x", "LONG")):
                found.append((section, name, path, size))
        name = None
    return found


def map_sizes(sections):
    """(part, output section) -> bytes."""
    sizes = collections.Counter()
    for section, _, path, size in sections:
        sizes[(part_of(path), section)] += size
    return sizes


def in_both(exe, dll):
    """Part -> bytes that both modules hold: the same member of a library, or the same
    function (a template's or an inline function's own section, whichever object of ours
    brought it, counted as "templates and inline functions")."""
    def keyed(sections):
        keys = {}
        for section, name, path, size in sections:
            own = path.startswith(("widget/", "kit/", "engine/", "assets/"))
            if "$" in name and own:
                key, part = name, "templates and inline functions of ours"
            elif own:
                continue
            else:
                key, part = (section, name, path), part_of(path)
            size_before, _ = keys.get(key, (0, part))
            keys[key] = (size_before + size, part)
        return keys
    a, b = keyed(exe), keyed(dll)
    shared = collections.Counter()
    for key in a.keys() & b.keys():
        shared[a[key][1]] += min(a[key][0], b[key][0])
    return shared


def file_sections(path):
    """Output section -> bytes of the stripped file."""
    dump = subprocess.run([OBJDUMP, "-h", str(path)], check=True, capture_output=True,
                          text=True).stdout
    sizes = {}
    for line in dump.splitlines():
        words = line.split()
        if len(words) >= 7 and words[0].isdigit():
            sizes[words[1]] = int(words[2], 16)
    return sizes


def kib(n):
    return f"{n / 1024:.1f}"


def report(build):
    rows = []
    linked = []
    with tempfile.TemporaryDirectory() as tmp:
        for module in MODULES:
            stripped = build / module
            linked.append(input_sections(relink_with_map(build, module, Path(tmp))))
            sizes = map_sizes(linked[-1])
            sections = file_sections(stripped)
            name = Path(module).name
            other = ", ".join(f"{s} {kib(sections[s])}" for s in (".rsrc", ".reloc")
                              if sections.get(s))
            rows.append(f"| **{name}** | **{kib(stripped.stat().st_size)}** | "
                        + " | ".join(kib(sections.get(s[:8], 0)) for s in SECTIONS)
                        + f" | {other} |")
            parts = collections.defaultdict(dict)
            for (part, section), size in sizes.items():
                parts[part][section] = size
            for part, by_section in sorted(parts.items(), key=lambda p: -sum(p[1].values())):
                total = sum(by_section.values())
                if total < 512:
                    continue
                rows.append(f"| {name}: {part} | {kib(total)} | "
                            + " | ".join(kib(by_section.get(s, 0)) for s in SECTIONS) + " | |")
    head = ("| part | KiB | .text | .rdata | .eh_frame | .data | other |\n"
            "|---|---|---|---|---|---|---|")
    return head + "\n" + "\n".join(rows), in_both(*linked)


def main():
    build = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "build" / "win"
    total = sum((build / m).stat().st_size for m in MODULES)
    table, shared = report(build)
    print(table)
    print(f"\nSandalby.exe + ExuiKrnln.dll: {total:,} bytes ({kib(total)} KiB)")
    print(f"In both of them, {kib(sum(shared.values()))} KiB: "
          + ", ".join(f"{part} {kib(size)}" for part, size in shared.most_common() if size >= 100))


if __name__ == "__main__":
    main()

"""The engine's libpng is built with only what the engine calls (cmake/libpng_reading.dfa).
It decodes as the whole library does: every PNG of libpng's own test suites (PngSuite and
libpng's test pictures: every colour type, depth, interlacing, transparency, gamma and
text chunk, broken files), and mutations of them, give the same size and pixels, whole
and row by row, or the same failure, under Wine (tests/win: the engine's decoding and
libpng) as natively with Debian's full libpng (tests/wine/picture_hashes)."""
import os
import random
import struct
import subprocess
import unittest
import zlib
from pathlib import Path

from harness import bench as benchmod
from harness.program_case import ProgramCase

WINDOWS_HASHES = benchmod.WIN_DIR / "picture_hashes.exe"
NATIVE_HASHES = Path(os.environ.get("SANDALBY_PICTURE_HASHES", ""))
# The Windows build unpacks Debian's libpng source beside its output (cmake/libpng.cmake).
LIBPNG_PICTURES = benchmod.WIN_DIR.parent / "_deps" / "libpng-deb" / "source" / "contrib"
MUTANTS = 600


def chunks(data):
    """(offset, length) of each chunk that lies whole in the file."""
    found, at = [], 8
    while at + 12 <= len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        if at + 12 + length > len(data):
            break
        found.append((at, length))
        at += 12 + length
    return found


def mutant(data, rng):
    """The file with a few bytes changed: inside one chunk with its CRC made right again
    (so the change reaches the decoder), anywhere, or the file cut short."""
    data = bytearray(data)
    kind = rng.random()
    whole = [c for c in chunks(data) if c[1] > 0]
    if kind < 0.5 and whole:
        at, length = rng.choice(whole)
        for _ in range(rng.randint(1, 4)):
            data[at + 8 + rng.randrange(length)] = rng.randrange(256)
        data[at + 8 + length:at + 12 + length] = struct.pack(
            ">I", zlib.crc32(bytes(data[at + 4:at + 8 + length])))
    elif kind < 0.8:
        for _ in range(rng.randint(1, 3)):
            data[rng.randrange(8, len(data))] = rng.randrange(256)
    else:
        data = data[:rng.randrange(8, len(data))]
    return bytes(data)


class PictureDecoding(ProgramCase):
    def setUp(self):
        super().setUp()
        originals = sorted(LIBPNG_PICTURES.glob("pngsuite/**/*.png")) + sorted(
            LIBPNG_PICTURES.glob("testpngs/**/*.png"))
        self.assertGreater(len(originals), 100, f"libpng's test pictures in {LIBPNG_PICTURES}")
        self.dir = self.folder("pictures")
        names = []
        for i, path in enumerate(originals):
            names.append(f"p{i:03d}-{path.name}")
            (self.dir / names[-1]).write_bytes(path.read_bytes())
        rng = random.Random(20261219)
        small = [p for p in originals if p.stat().st_size < 20000]
        for i in range(MUTANTS):
            names.append(f"m{i:03d}.png")
            (self.dir / names[-1]).write_bytes(mutant(rng.choice(small).read_bytes(), rng))
        (self.dir / "list.txt").write_text("\n".join(names) + "\n")
        self.count = len(names)

    def lines(self, output):
        lines = output.decode("utf-8", "replace").replace("\r\n", "\n").splitlines()
        self.assertEqual(len(lines), self.count, "one line a file")
        return lines

    def test_the_engines_libpng_decodes_as_the_whole_library(self):
        native = subprocess.run([str(NATIVE_HASHES), "list.txt"], cwd=self.dir, check=True,
                                capture_output=True, timeout=120)
        windows = self.bench.wine(WINDOWS_HASHES, "list.txt", cwd=self.dir, timeout=300)
        self.assertEqual(windows.returncode, 0, windows.stderr[-2000:])
        expected, got = self.lines(native.stdout), self.lines(windows.stdout)
        decoded = sum(" whole ok " in line for line in expected)
        self.assertGreater(decoded, self.count // 3, "most pictures decode")
        self.assertGreater(self.count - decoded, 50, "and many fail")
        differing = [(e, g) for e, g in zip(expected, got) if e != g]
        self.assertEqual(differing, [], f"{len(differing)} of {self.count} differ")


if __name__ == "__main__":
    unittest.main()

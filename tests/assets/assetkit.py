"""Readers shared by the asset tests: PNG header, RGBA pixels, decoded audio."""
import array
import os
import struct
import subprocess
import sys


class Pixels:
    """8-bit RGBA pixels of an image, read through ImageMagick."""

    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"],
                              capture_output=True, text=True, check=True).stdout
        self.width, self.height = map(int, size.split())
        self.data = subprocess.run(["convert", path + "[0]", "-depth", "8", "rgba:-"],
                                   capture_output=True, check=True).stdout
        assert len(self.data) == self.width * self.height * 4, path

    def at(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.data[i:i + 4])

    def alpha(self, x, y):
        return self.data[(y * self.width + x) * 4 + 3]

    def alphas(self):
        return self.data[3::4]


def extract_frames(ico, into):
    """Frame size -> path of its PNG, as icotool unpacks the file."""
    os.makedirs(into, exist_ok=True)
    subprocess.run(["icotool", "-x", "-o", into, ico], check=True)
    frames = {}
    for name in os.listdir(into):
        size = Pixels(os.path.join(into, name)).width
        frames[size] = os.path.join(into, name)
    return frames


def png_header(path):
    """(width, height, bit depth, colour type) from the IHDR chunk."""
    with open(path, "rb") as f:
        head = f.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG")
    width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
    return width, height, depth, colour


PNG_RGBA = 6


def luminance(rgba):
    r, g, b, _ = rgba
    return 0.299 * r + 0.587 * g + 0.114 * b


def decode_audio(path):
    """(sample rate, mono 16-bit samples) as sox decodes the file, without dither."""
    rate = int(subprocess.run(["sox", "--i", "-r", path], capture_output=True, text=True,
                              check=True).stdout)
    raw = subprocess.run(["sox", "-D", path, "-t", "raw", "-e", "signed-integer", "-b", "16",
                          "-c", "1", "-"], capture_output=True, check=True).stdout
    return rate, array.array("h", raw)


def take_args(*names):
    """Removes the leading command-line arguments (paths from CMake) and returns them,
    so unittest sees only its own options."""
    if len(sys.argv) < 1 + len(names):
        sys.exit("usage: " + sys.argv[0] + " " + " ".join(names))
    values = sys.argv[1:1 + len(names)]
    del sys.argv[1:1 + len(names)]
    return values

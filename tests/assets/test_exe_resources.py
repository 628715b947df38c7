"""Resources read back from the built Sandalby.exe: version record, manifest, icon, PNGs."""
import os
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

from assetkit import take_args

EXE, ASSETS = take_args("Sandalby.exe", "assets-dir")
RT_ICON_GROUP, RT_RCDATA, RT_VERSION, RT_MANIFEST = 14, 10, 16, 24


def resource(kind, name):
    if not os.path.isfile(EXE):
        raise AssertionError(f"{EXE} does not exist; build the Windows tree first")
    data = subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}", EXE],
                          capture_output=True, check=True).stdout
    if not data:
        raise AssertionError(f"{EXE} has no resource type {kind} name {name}")
    return data


def version_tree(data, offset=0):
    """One VS_VERSIONINFO node: (key, value bytes, children), following the 32-bit padding."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    size = value_length * 2 if is_text else value_length
    value = data[pos:pos + size]
    pos = (pos + size + 3) & ~3
    children = []
    while pos < end:
        child, pos = version_tree(data, pos)
        children.append(child)
        pos = (pos + 3) & ~3
    return (key, value, children), end


def child(node, key):
    matches = [c for c in node[2] if c[0] == key]
    if len(matches) != 1:
        raise AssertionError(f"expected one {key!r} under {node[0]!r}, found {len(matches)}")
    return matches[0]


class VersionRecord(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root, _ = version_tree(resource(RT_VERSION, 1))

    def test_fixed_versions_are_1_0_0_0(self):
        key, fixed, _ = self.root
        self.assertEqual(key, "VS_VERSION_INFO")
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
        self.assertEqual(signature, 0xFEEF04BD)
        self.assertEqual((file_ms, file_ls, product_ms, product_ls), (0x10000, 0, 0x10000, 0))

    def test_strings_in_the_chinese_unicode_block(self):
        block = child(child(self.root, "StringFileInfo"), "080404B0")
        for key in ("FileDescription", "ProductName", "Comments"):
            with self.subTest(key):
                value = child(block, key)[1].decode("utf-16-le").rstrip("\0")
                self.assertEqual(value, "Sandalby")

    def test_translation_is_chinese_prc_unicode(self):
        value = child(child(self.root, "VarFileInfo"), "Translation")[1]
        self.assertEqual(struct.unpack("<HH", value), (0x0804, 1200))


class Manifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = ET.fromstring(resource(RT_MANIFEST, 1))

    def test_asks_for_common_controls_6_on_x86(self):
        dependencies = [e.attrib for e in self.root.iter()
                        if e.tag.endswith("assemblyIdentity")
                        and e.attrib.get("name") == "Microsoft.Windows.Common-Controls"]
        self.assertEqual(len(dependencies), 1)
        self.assertEqual(dependencies[0].get("version"), "6.0.0.0")
        self.assertEqual(dependencies[0].get("processorArchitecture"), "x86")
        self.assertEqual(dependencies[0].get("publicKeyToken"), "6595b64144ccf1df")

    def test_requests_no_execution_level(self):
        tags = {e.tag.rsplit("}", 1)[-1] for e in self.root.iter()}
        self.assertNotIn("trustInfo", tags)
        self.assertNotIn("requestedExecutionLevel", tags)


class Pictures(unittest.TestCase):
    def test_pngs_are_embedded_unchanged(self):
        for name, file in [(101, "wooden-fish.png"), (102, "stick.png")]:
            with self.subTest(file):
                with open(os.path.join(ASSETS, file), "rb") as f:
                    self.assertEqual(resource(RT_RCDATA, name), f.read())

    def test_program_icon_has_the_nine_sizes(self):
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(["wrestool", "-x", f"--type={RT_ICON_GROUP}", "--name=1",
                            "-o", os.path.join(tmp, "program.ico"), EXE], check=True)
            listing = subprocess.run(["icotool", "-l", os.path.join(tmp, "program.ico")],
                                     capture_output=True, text=True, check=True).stdout
        widths = sorted(int(w.split("=")[1]) for w in listing.split() if w.startswith("--width="))
        self.assertEqual(widths, [16, 24, 32, 48, 64, 72, 96, 128, 256])
        self.assertEqual(listing.count("--bit-depth=32"), 9)


if __name__ == "__main__":
    unittest.main()

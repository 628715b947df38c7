"""The release zip, unpacked into a fresh folder, runs as it is under the test prefix; its
entries are regular files of fixed modes and times, so packing the same files again gives
the same bytes, with their SHA-256 beside; the version everywhere is CMake's.
(run-with-wine.sh from the zip: test_launcher*.)"""
import hashlib
import os
import re
import stat
import subprocess
import sys
import time
import unittest
import zipfile

from harness import bench as benchmod
from harness.launcher import RELEASE
from harness.program_case import ProgramCase

ROOT = benchmod.ROOT
EPOCH = 1797000000  # a commit's time
ICON_SIZES = [256, 128, 96, 72, 64, 48, 32, 24, 16]  # assets/sandalby.ico's
NAMES = ["Sandalby.exe", "ExuiKrnln.dll", "木鱼.mp3", "README.txt", "run-with-wine.sh"] + \
    [f"icons/{size}x{size}.png" for size in ICON_SIZES]


class ReleaseZip(ProgramCase):
    def test_unpacked_release_starts_knocks_with_sound_and_quits(self):
        out = self.temp_folder()
        subprocess.run([sys.executable, str(ROOT / "tools" / "release.py"),
                        str(benchmod.WIN_DIR), str(out)], check=True, stdout=subprocess.DEVNULL)
        archive = out / RELEASE.ZIP_NAME
        with zipfile.ZipFile(archive) as z:
            names = sorted(z.namelist())
            self.assertEqual(names, sorted(f"{RELEASE.NAME}/{n}" for n in NAMES))
            for info in z.infolist():
                if not info.filename.isascii():
                    self.assertTrue(info.flag_bits & 0x800, "non-ASCII names flagged UTF-8")
            readme = z.read(f"{RELEASE.NAME}/README.txt").decode("utf-8-sig")
            self.assertIn("自动功德", readme)
            self.assertIn("Right click", readme)
            self.assertIn("run-with-wine.sh", readme)
            unpack = self.folder("Fresh download")
            z.extractall(unpack)
        program, w = self.start(unpack / RELEASE.NAME / "Sandalby.exe")
        self.assertTrue(w["cwd"].rstrip("\\").endswith(RELEASE.NAME))
        x, y = w["clientOrigin"]
        before = self.bench.client_shot(w).crop(112, 168, 192, 24)
        self.bench.click(x + 205, y + 133)
        self.bench.wait_until(lambda: self.bench.client_shot(w).crop(112, 168, 192, 24)
                              .diff_count(before) > 20, what="the counter to change")
        self.bench.wait_until(lambda: self.bench.audio_peak() > 3000, what="the knock sound")
        self.focus(w)
        self.bench.key("Escape")
        self.assertEqual(program.wait(), 0)

    def test_zip_entries_are_regular_files_of_fixed_mode_and_time_with_sums_beside(self):
        inputs, first, second = self.temp_folder(), self.temp_folder(), self.temp_folder()
        self.bench.install(inputs)
        for out in (first, second):
            subprocess.run([sys.executable, str(ROOT / "tools" / "release.py"),
                            str(inputs), str(out)], check=True, stdout=subprocess.DEVNULL,
                           env=dict(os.environ, SOURCE_DATE_EPOCH=str(EPOCH)))
            for path in inputs.iterdir():  # the second packing finds them with a new time
                os.utime(path, (EPOCH + 1000, EPOCH + 1000))
        archive = first / RELEASE.ZIP_NAME
        self.assertEqual(archive.read_bytes(), (second / archive.name).read_bytes(),
                         "packing the same files twice gives the same bytes")
        digest = hashlib.sha256(archive.read_bytes()).hexdigest()
        self.assertEqual((first / "SHA256SUMS").read_text(), f"{digest}  {archive.name}\n")
        with zipfile.ZipFile(archive) as z:
            entries = {info.filename.split("/", 1)[1]: info for info in z.infolist()}
            readme = z.read(f"{RELEASE.NAME}/README.txt").decode("utf-8-sig")
            icons = {name: z.read(f"{RELEASE.NAME}/{name}") for name in entries
                     if name.startswith("icons/")}
        self.assertEqual(list(entries), NAMES, "in a fixed order")
        for name, png in icons.items():
            with self.subTest(icon=name):
                size = int(name.split("/")[1].split("x")[0])
                self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual((int.from_bytes(png[16:20], "big"),
                                  int.from_bytes(png[20:24], "big")), (size, size))
        for name, info in entries.items():
            with self.subTest(name=name):
                self.assertEqual(info.create_system, 3, "Unix modes, which unzip restores")
                mode = info.external_attr >> 16
                self.assertTrue(stat.S_ISREG(mode), "a regular file")
                expected = 0o755 if name == "run-with-wine.sh" else 0o644
                self.assertEqual(stat.S_IMODE(mode), expected)
                self.assertEqual(info.date_time, time.gmtime(EPOCH)[:6])
        for text in ("dpkg --add-architecture i386", "Shift+F10", "菜单键", "Menu key",
                     "空格键", "Space", "半分钟", "half a minute", "木鱼.mp3",
                     "sh run-with-wine.sh", "XDG_DATA_HOME", "SANDALBY_WINEPREFIX",
                     "--install", "No display", "wine32:i386"):
            self.assertIn(text, readme)


    def test_the_version_everywhere_is_cmakes(self):
        version = re.search(r"^project\(Sandalby VERSION ([0-9.]+)",
                            (ROOT / "CMakeLists.txt").read_text(), re.M)[1]
        quad = f"{version}.0"
        self.assertEqual(RELEASE.VERSION, version, "the release's names")

        def resource(kind):
            return subprocess.run(["wrestool", "--raw", "-x", f"-t{kind}", str(benchmod.EXE)],
                                  capture_output=True, check=True).stdout

        self.assertIn(f'name="Sandalby" version="{quad}"', resource(24).decode(),
                      "the manifest")
        info = resource(16)
        for field in ("FileVersion", "ProductVersion"):
            text = info.decode("utf-16-le", "replace")
            self.assertRegex(text, f"{field}\\W*{re.escape(quad)}", field)
        # VS_FIXEDFILEINFO: after its signature, the structure version, then the file and
        # product versions as major.minor, patch.build in two 32-bit halves each.
        fixed = info[info.index(b"\xbd\x04\xef\xfe") + 8:][:16]
        numbers = [int(part) for part in quad.split(".")]
        packed = [(numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3]]
        self.assertEqual([int.from_bytes(fixed[i:i + 4], "little") for i in range(0, 16, 4)],
                         packed * 2, "the fixed file and product versions")
        readme_txt = (ROOT / "assets" / "release" / "README.txt").read_text(encoding="utf-8")
        self.assertTrue(readme_txt.startswith(f"Sandalby {version} "), "the user README")
        for page in [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]:
            text = page.read_text(encoding="utf-8")
            names = set(re.findall(r"Sandalby-([0-9.]+)-win32[.-]", text))
            self.assertLessEqual(names, {version}, f"the release's name in {page.name}")
        readme = (ROOT / "README.md").read_text(encoding="utf-8")
        self.assertIn(f"Sandalby-{version}-win32.zip", readme, "the README's release name")


if __name__ == "__main__":
    unittest.main()

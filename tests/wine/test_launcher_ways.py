"""The release's run-with-wine.sh started as Linux users start it: through a link in
~/bin, from a folder whose path has spaces and Chinese, unpacked by a tool that drops the
Unix modes (sh run-with-wine.sh), with CDPATH set, with no HOME; and from the menu entry
that --install writes. The first start runs a Wine laid out as WineHQ's, whose Marlett it
finds beside it. Each start shows the window and sets nothing up again; --uninstall
removes everything --install wrote.

One prefix, made by the first start, serves every case, as one user's would."""
import configparser
import os
import shlex
import shutil
import subprocess
import unittest
from pathlib import Path

from harness.launcher import PREPARING, LauncherCase, unpacked_release

LANG = "C.UTF-8"
FAR_FOLDER = "Sandalby 下载 (copy)"  # spaces, Chinese and brackets
MARLETT = "/usr/share/wine/fonts/marlett.ttf"  # Debian's fonts-wine


def all_files(folder):
    return sorted(str(p.relative_to(folder)) for p in Path(folder).rglob("*"))


class LauncherWays(LauncherCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.far = unpacked_release(cls.user.home / FAR_FOLDER, with_modes=False)
        cls.bin = cls.user.home / "bin"
        cls.bin.mkdir()
        (cls.bin / "sandalby").symlink_to(cls.release / "run-with-wine.sh")
        # The first start with Wine laid out as WineHQ's packages lay it out, its fonts
        # beside it (the setup looks for Marlett there first).
        cls.wine_hq = cls.user.home / "opt" / "wine-stable"
        (cls.wine_hq / "bin").mkdir(parents=True)
        (cls.wine_hq / "bin" / "wine").write_text('#!/bin/sh\nexec /usr/bin/wine "$@"\n')
        (cls.wine_hq / "bin" / "wine").chmod(0o755)
        fonts = cls.wine_hq / "share" / "wine" / "fonts"
        fonts.mkdir(parents=True)
        shutil.copy(MARLETT, fonts)
        try:
            run = cls.user.start(cls.release / "run-with-wine.sh", LANG, env={
                "PATH": f"{cls.wine_hq / 'bin'}:{os.environ['PATH']}"})
            cls.ended_on_escape(run, PREPARING)
        except Exception:
            cls.tearDownClass()
            raise

    @classmethod
    def ended_on_escape(cls, run, printed=""):
        """Waits for the window, checks what the start printed, ends it with Escape."""
        window = cls.user.wait_window()[0]
        assert run.printed().strip() == printed, run.printed()
        code = cls.user.end_on_escape(run, window)
        cls.user.wait_idle(LANG)
        return code

    def shows_window_without_setup(self, run):
        self.assertEqual(self.ended_on_escape(run), 0)
        self.assertEqual(len(self.user.setups()), 1, "set up by the first start only")
        # This machine has no sound card: ALSA, were Wine to try it, would say so.
        self.assertNotIn("ALSA lib", run.complained())

    def test_marlett_is_found_beside_the_wine_that_runs(self):
        found = self.wine_hq.resolve() / "share" / "wine" / "fonts" / "marlett.ttf"
        self.assertTrue(self.user.setups()[0].endswith(f"marlett {found}"),
                        self.user.setups())

    def test_each_way_of_starting_shows_the_window(self):
        far = self.far
        ways = [  # what, command, folder it starts in, environment
            ("a link in ~/bin, from the home folder", [self.bin / "sandalby"], None, {}),
            ("unpacked without modes into a folder of spaces and Chinese: sh, CDPATH set",
             ["sh", f"{FAR_FOLDER}/unpacked/{far.name}/run-with-wine.sh"], self.user.home,
             {"CDPATH": f".:{self.user.home}"}),
            ("no HOME and no XDG_DATA_HOME, the prefix chosen with SANDALBY_WINEPREFIX",
             ["sh", "run-with-wine.sh"], far,
             {"HOME": None, "SANDALBY_WINEPREFIX": self.user.prefix}),
        ]
        for what, command, cwd, env in ways:
            with self.subTest(what):
                self.shows_window_without_setup(self.user.start(command, LANG, cwd, env))

    def test_menu_entry_validates_starts_the_window_and_uninstall_leaves_nothing(self):
        home = self.temp_folder()
        env = {"HOME": home, "SANDALBY_WINEPREFIX": self.user.prefix}
        run = self.user.start(["sh", self.far / "run-with-wine.sh", "--install"], LANG,
                              env=env)
        self.assertEqual(run.wait(timeout=60), 0, run.complained())
        data = home / ".local" / "share"
        entry = data / "applications" / "sandalby.desktop"
        check = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True,
                               text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        icons = sorted((self.far / "icons").glob("*.png"))
        self.assertGreaterEqual(len(icons), 5, "the exe's icon sizes")
        for png in icons:
            themed = data / "icons" / "hicolor" / png.stem / "apps" / "sandalby.png"
            self.assertEqual(themed.read_bytes(), png.read_bytes(), png.stem)

        fields = configparser.ConfigParser(interpolation=None)
        fields.optionxform = str
        fields.read(entry, encoding="utf-8")
        desktop = fields["Desktop Entry"]
        self.assertEqual((desktop["Name"], desktop["Icon"]), ("Sandalby", "sandalby"))
        self.assertTrue(desktop["Comment"])
        # The value's escapes, then the command line's quoting.
        argv = [arg.replace("%%", "%") for arg in
                shlex.split(desktop["Exec"].replace("\\\\", "\\"))]
        self.assertEqual(Path(argv[-1]), (self.far / "run-with-wine.sh").resolve())
        # Started as a desktop starts it: from its own folder, not the program's.
        self.shows_window_without_setup(self.user.start(argv, LANG, cwd=home, env=env))

        run = self.user.start(["sh", self.far / "run-with-wine.sh", "--uninstall"], LANG,
                              env=env)
        self.assertEqual(run.wait(timeout=60), 0, run.complained())
        self.assertEqual(all_files(data), [], "nothing left of the entry and its icons")


if __name__ == "__main__":
    unittest.main()

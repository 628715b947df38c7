"""The release's run-with-wine.sh where something a Linux user needs is missing: each start
ends, with exit code 1, in one line on its error output that says what to do, and shows
no window. (The cases that end in the window: test_launcher_ways.)"""
import os
import shutil
import subprocess
import unittest

from harness.launcher import PREPARING, LauncherCase, program_windows

LANG = "C.UTF-8"
NOBODY = "nobody"

# What a Wine without its 32-bit part does: it answers --version and fails at its first
# start in a 32-bit prefix (Debian's wine, with wine32:i386 missing, runs wine64, which
# cannot make one).
WINE_64_ONLY = """#!/bin/sh
[ "${1:-}" = --version ] && exec /usr/bin/wine --version
echo "it looks like wine32 is missing, you should install it." >&2
echo "wine: WINEARCH set to win32 but '$WINEPREFIX' is a 64-bit installation." >&2
exit 1
"""


class LauncherFailures(LauncherCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.script = cls.release / "run-with-wine.sh"

    def fresh_data(self, name):
        """An empty data folder of its own for one case."""
        data = self.user.home / name
        data.mkdir()
        return data

    def no_32_bit_wine(self):
        shim = self.fresh_data("shim")
        (shim / "wine").write_text(WINE_64_ONLY)
        (shim / "wine").chmod(0o755)
        return {"PATH": f"{shim}:{os.environ['PATH']}",
                "XDG_DATA_HOME": self.fresh_data("data-64")}, [PREPARING]

    def no_display(self):
        return {"DISPLAY": None, "XDG_DATA_HOME": self.fresh_data("data-x")}, []

    def prefix_of_another_user(self):
        data = self.fresh_data("data-theirs")
        prefix = data / "sandalby" / "wine"
        prefix.mkdir(parents=True)
        shutil.chown(prefix, NOBODY)
        return {"XDG_DATA_HOME": data}, []

    def folder_shut_to_this_user(self):
        """As nobody, whose data folder is another user's and shut (mode 0700)."""
        data = self.fresh_data("data-shut")
        data.chmod(0o700)
        return {"XDG_DATA_HOME": data}, []

    def no_chinese_font(self):
        """A fontconfig that knows no font at all."""
        folder = self.fresh_data("fontconfig")
        config = folder / "fonts.conf"
        config.write_text('<?xml version="1.0"?>\n<fontconfig><cachedir>'
                          f'{folder}/cache</cachedir></fontconfig>\n')
        return {"FONTCONFIG_FILE": config, "XDG_DATA_HOME": self.fresh_data("data-font")}, []

    CASES = [  # what is missing, what the line says, as whom
        ("no 32-bit Wine", no_32_bit_wine, "wine32:i386", None),
        ("no display", no_display, "DISPLAY", None),
        ("no Chinese font", no_chinese_font, "fonts-wqy-microhei", None),
        ("a prefix folder of another user", prefix_of_another_user, "SANDALBY_WINEPREFIX", None),
        ("a shut folder of another user", folder_shut_to_this_user, "SANDALBY_WINEPREFIX",
         NOBODY),
    ]

    def test_each_missing_thing_ends_in_one_line_saying_what_to_do(self):
        for what, make, says, user in self.CASES:
            with self.subTest(what):
                env, printed = make(self)
                command = [self.script]
                if user:
                    command = ["setpriv", f"--reuid={user}", "--regid=65534",
                               "--clear-groups", "--", self.script]
                    os.chmod(self.user.home, 0o755)
                run = self.user.start(command, LANG, env=env)
                code = run.wait(timeout=300)
                lines = run.complained().splitlines()
                self.assertEqual(code, 1, run.complained())
                self.assertEqual(len(lines), 1, f"one line: {lines}")
                self.assertIn(says, lines[0])
                self.assertEqual(run.printed().splitlines(), printed)
                self.assertEqual(program_windows(self.bench), [], "no window")
                if what.startswith("a "):
                    self.assertIn(str(env["XDG_DATA_HOME"]), lines[0], "names the folder")


if __name__ == "__main__":
    unittest.main()

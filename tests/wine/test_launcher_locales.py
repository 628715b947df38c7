"""The release's run-with-wine.sh with the real Wine, from folders named in Chinese, in the
locales whose character type is not UTF-8: LANG=C, no LANG at all, and LC_ALL=C over a
Chinese LANG. Each start, the prefix's first (its boot) and later ones, shows the window,
ends with exit code 0 on Escape, and says nothing on its error output: neither Wine's
"failed to open" nor ALSA's lines on a machine without a sound card.

Two paths: the zip unpacked in a Chinese folder with the prefix in the home's data folder,
and the zip in an ASCII folder with the prefix in a Chinese one (SANDALBY_WINEPREFIX)."""
import subprocess
import unittest

from harness.launcher import PREPARING, LauncherCase, prefix_arch, unpacked_release

CHINESE_FOLDER = "下载 木鱼"
CHINESE_PREFIX = "功德 Wine"
LOCALES = [  # what, LANG (None: unset), other variables
    ("LANG=C", "C", {}),
    ("LANG unset", None, {}),
    ("LC_ALL=C over LANG=zh_CN.UTF-8", "zh_CN.UTF-8", {"LC_ALL": "C"}),
]


class LauncherLocales(LauncherCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.chinese_release = unpacked_release(cls.user.home / CHINESE_FOLDER)

    def start_and_end(self, script, lang, env, prefix):
        first = not (prefix / "system.reg").exists()
        if lang is None:
            env = dict(env, LANG=None)
        run = self.user.start(script, lang or "C", env=env)
        try:
            window = self.user.wait_window(run=run)[0]
            self.assertEqual(run.printed().strip(), PREPARING if first else "")
            self.assertEqual(self.user.end_on_escape(run, window), 0)
        finally:
            if run.running():  # a failed case: nothing of it left for the next
                run.kill()
                subprocess.run(["wineserver", "-k"], env=dict(self.user.wine_env("C.UTF-8"),
                                                              WINEPREFIX=str(prefix)))
            self.user.wait_idle(prefix=prefix)
        self.assertEqual(run.complained(), "", "nothing on its error output")

    def test_chinese_folders_start_in_locales_without_utf_8(self):
        chinese_prefix = self.user.home / CHINESE_PREFIX / "wine"
        paths = [  # what, the launcher, the prefix, variables
            ("the zip unpacked in a Chinese folder", self.chinese_release / "run-with-wine.sh",
             self.user.prefix, {}),
            ("the prefix in a Chinese folder", self.release / "run-with-wine.sh",
             chinese_prefix, {"SANDALBY_WINEPREFIX": chinese_prefix}),
        ]
        for path, script, prefix, path_env in paths:
            for what, lang, env in LOCALES:
                with self.subTest(path=path, locale=what):
                    self.start_and_end(script, lang, dict(path_env, **env), prefix)
        self.assertEqual(len(self.user.setups()), 1, "one setup for the home's prefix")
        for prefix in (self.user.prefix, chinese_prefix):
            self.assertEqual(prefix_arch(prefix), "win32", "Wine 8 has its 32-bit part apart")


if __name__ == "__main__":
    unittest.main()

"""The release's run-with-wine.sh, unpacked from the zip, in a fresh home: its first start
makes Sandalby's own prefix, and no later start, in any locale, sets up again: C, then
zh_CN, back to C and to zh_CN (Wine changes its code page each time and rewrites its font
links), then ja_JP; each says nothing and shows the labels and the menu in Chinese as the
test prefix does. Then tools/run.sh on a display shows the program as a window of its own.

One home serves all the cases, as one user's would, and a first run costs half a minute."""
import subprocess
import unittest

from harness import bench as benchmod
from harness.clicks import click_fish
from harness.counter_reading import wait_for_count
from harness.launcher import (CLIENT_96, PREPARING, LauncherCase, program_windows,
                              top_level_windows)
from harness.layout import BLANK, COUNTER, client_point, rect_box
from harness.popup_menu import MENU_CLASS, item_text_width, menu_rows
from harness.x_screen import FastGrab

LOCALES = ["C.UTF-8", "zh_CN.UTF-8", "C.UTF-8", "zh_CN.UTF-8", "ja_JP.UTF-8"]
REFERENCE_LANG = "C.UTF-8"  # the test prefix's, which draws the reference


class Launcher(LauncherCase):
    def looks(self, window_of, popup_of):
        """The counter's and the popup's pixels of a program whose window `window_of`
        finds; `popup_of` finds its open popup menu. Closes the menu again."""
        w = window_of()
        with FastGrab(self.bench) as grab:
            wait_for_count(self.bench, grab, w, "", timeout=30)
            counter = grab.client(w).crop(*COUNTER)
            click_fish(self.bench, w, button=3)
            menu = self.bench.wait_until(popup_of, timeout=30, interval=0.2,
                                         what="the popup menu")
            popup = grab.grab(rect_box(menu["rect"]))
        self.bench.click(*client_point(w, *BLANK))  # outside the menu: closes it
        self.bench.wait_until(lambda: not popup_of(), timeout=30, interval=0.2,
                              what="the popup menu to close")
        return w, counter, popup

    def reference(self):
        """The test prefix's own look, with its CJK font set up."""
        program = self.bench.start(self.release / "Sandalby.exe")
        _, counter, popup = self.looks(
            lambda: self.bench.wait_window(),
            lambda: next((m for m in self.bench.windows(MENU_CLASS) if m["visible"]), None))
        program.kill()
        # Its virtual desktop goes with its wineserver.
        subprocess.run(["wineserver", "-k"], env=self.bench.env())
        subprocess.run(["wineserver", "-w"], env=self.bench.env())
        self.assertEqual(len(menu_rows(popup)), 2)
        return counter, popup

    def end_all(self):
        """Ends whatever a failed case left running, so the next one starts clean."""
        for program in self.bench.programs:
            program.kill()
        self.bench.programs.clear()
        self.user.wait_idle()

    def first_and_second_start(self, lang, ref_counter, ref_popup):
        script = self.release / "run-with-wine.sh"
        # The first start in this locale: the prefix's first run, or a locale change.
        first_ever = not self.user.prefix.exists()
        run = self.user.start(script, lang)
        window = self.user.wait_window()[0]
        self.assertEqual(run.printed().strip(), PREPARING if first_ever else "",
                         "one line before the first run's setup, none at a locale change")
        self.assertEqual(self.user.end_on_escape(run, window), 0)
        self.user.wait_idle(lang)
        setups = self.user.setups()
        self.assertEqual(len(setups), 1, "the first run set up the prefix, nothing since")

        run = self.user.start(script, lang)
        window, counter, popup = self.looks(
            lambda: self.user.wait_window()[0],
            lambda: next(iter(program_windows(self.bench, popups=True)), None))
        self.assertEqual(self.user.setups(), setups,
                         f"the second start under {lang} does no setup")
        self.assertEqual(run.printed(), "", "a later start says nothing")
        self.assertLess(counter.diff_count(ref_counter), 10,
                        "the labels draw in the CJK font, as in the test prefix")
        rows, ref_rows = menu_rows(popup), menu_rows(ref_popup)
        self.assertEqual(len(rows), len(ref_rows), "both items show")
        for row, ref_row in zip(rows, ref_rows):
            self.assertLessEqual(
                abs(item_text_width(popup, row) - item_text_width(ref_popup, ref_row)), 4,
                "the item's text is as wide as in the CJK font, not a font's narrow boxes")
        if lang == REFERENCE_LANG:
            # Under other locales Wine draws menus in that locale's own system face.
            self.assertEqual((popup.width, popup.height),
                             (ref_popup.width, ref_popup.height))
            self.assertLess(popup.diff_count(ref_popup), 20,
                            "the menu's items draw as text, as in the test prefix")
        self.assertEqual(self.user.end_on_escape(run, window), 0)
        self.user.wait_idle(lang)

    def test_later_starts_in_each_locale_do_no_setup_and_read_as_chinese(self):
        ref_counter, ref_popup = self.reference()
        for lang in LOCALES:
            with self.subTest(lang=lang):
                try:
                    self.first_and_second_start(lang, ref_counter, ref_popup)
                finally:
                    self.end_all()
        self.assertTrue((self.user.prefix / "drive_c" / "windows" / "Fonts" /
                         "marlett.ttf").exists())

    def test_run_sh_on_a_display_shows_a_window_of_its_own(self):
        # Nothing of the test prefix on the display: no virtual desktop of its.
        subprocess.run(["wineserver", "-k"], env=self.bench.env())
        subprocess.run(["wineserver", "-w"], env=self.bench.env())
        run = self.user.start(benchmod.ROOT / "tools" / "run.sh", "C.UTF-8")

        def program_window():
            shown = top_level_windows(self.bench)
            return [w for w in shown if w["size"] == CLIENT_96] and shown

        shown = self.bench.wait_until(program_window, timeout=300, interval=0.5,
                                      what="a top-level X window of the program's size")
        ours = [w for w in shown if w["size"] == CLIENT_96]
        self.assertEqual(len(ours), 1, shown)
        self.assertIn("sandalby.exe", ours[0]["class"].lower())
        desktops = [w for w in shown if "Wine desktop" in w["name"]
                    or w["size"] == self.bench.desktop]
        self.assertEqual(desktops, [], "no Wine desktop window")
        self.user.give_keyboard(ours[0]["origin"])
        self.bench.key("Escape")
        self.assertEqual(run.wait(timeout=30), 0)
        self.user.wait_idle()


if __name__ == "__main__":
    unittest.main()

"""Without a mouse: Space and Enter knock and the keyboard chooses in the popup; screen
readers can knock and hear the counter. (Where the keys open the popup and where screen
readers find the parts, at every scale: test_display_scale.)"""
import unittest

from harness import keyboard_helpers as kh
from harness.clicks import click_fish
from harness.counter_reading import wait_for_count
from harness.layout import rect_box
from harness.popup_menu import MENU_CLASS, check_mark_ink, menu_rows, wait_menu_closed
from harness.program_case import ProgramCase
from harness.reliability_helpers import CaptureProgramCase
from harness.x_screen import FastGrab

AUTO_MERIT = 0  # item index in the popup


class Keyboard(CaptureProgramCase):
    def test_space_and_enter_knock_once_per_press_with_the_sound(self):
        program, w = self.start()
        self.focus(w)
        with FastGrab(self.bench) as grab:
            for key, digits in [("space", "1"), ("Return", "2"), ("space", "3")]:
                with self.subTest(key=key, count=digits):
                    kh.knock_with_sound(self, key, grab, w, digits)
            # One more press gives exactly one more: no press above knocked twice.
            self.bench.key("Return")
            wait_for_count(self.bench, grab, w, "4")

    def test_a_held_key_knocks_once(self):
        program, w = self.start()
        self.focus(w)
        with FastGrab(self.bench) as grab:
            for key, digits in [("space", "1"), ("Return", "3")]:
                with self.subTest(key):
                    kh.hold_key(self.bench, key, 1.0)
                    wait_for_count(self.bench, grab, w, digits)
                    # After the release one press is exactly one more: the repeats knocked none.
                    self.bench.key(key)
                    wait_for_count(self.bench, grab, w, str(int(digits) + 1))

    def test_down_and_enter_choose_auto_merit(self):
        program, w = self.start()
        self.focus(w)
        with FastGrab(self.bench) as grab:
            self.bench.key("shift+F10")
            menu = self.bench.wait_window(MENU_CLASS, timeout=5)
            off = grab.grab(rect_box(menu["rect"]))
            self.assertEqual(check_mark_ink(off, menu_rows(off)[AUTO_MERIT]), 0)
            self.bench.key("Down")
            self.bench.key("Return")
            wait_menu_closed(self.bench)
            for digits in ("1", "2"):  # a knock a second
                wait_for_count(self.bench, grab, w, digits)
            self.bench.key("Menu")
            menu = self.bench.wait_window(MENU_CLASS, timeout=5)
            on = grab.grab(rect_box(menu["rect"]))
            self.assertGreater(check_mark_ink(on, menu_rows(on)[AUTO_MERIT]), 5,
                               "\"自动功德\" shows its check mark at the next opening")
            self.bench.key("Escape")
            wait_menu_closed(self.bench)
            self.assertTrue(program.running())


class ScreenReader(ProgramCase):
    def test_default_action_knocks_once_and_the_counter_name_follows(self):
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            done = kh.accessibility(self.bench, "knock", w)
            self.assertEqual(done["hr"], 0)
            self.assertNotEqual(done["counterActionHr"], 0, "the counter has no action")
            self.assertEqual(done["nameBefore"], "今日功德：")
            self.assertEqual(done["announcedChild"], 2, "the counter's name change is raised")
            self.assertEqual(done["nameAfter"], "今日功德：1")
            wait_for_count(self.bench, grab, w, "1")
            # One click more shows 2: the action knocked once; the name follows clicks too.
            click_fish(self.bench, w)
            wait_for_count(self.bench, grab, w, "2")
        found = kh.accessibility(self.bench, "describe", w)
        self.assertEqual(found["children"][1]["name"], "今日功德：2")


if __name__ == "__main__":
    unittest.main()

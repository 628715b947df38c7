"""Dragging the window by the wooden fish, and the popup menu on the right button."""
import unittest

from harness.clicks import click_client, click_fish, rest_drag
from harness.counter_reading import counter_digits, wait_for_count
from harness.knock_view import knock_area, wait_knock_done
from harness.layout import BLANK, FISH_CENTRE, client_point, rect_box
from harness.popup_menu import MENU_CLASS, check_mark_ink, item_text_width, menu_rows
from harness.program_case import ProgramCase
from harness.x_screen import FastGrab


class DragAndMenu(ProgramCase):
    def rect(self):
        return self.bench.wait_window()["rect"]

    def test_dragging_the_fish_moves_the_window_without_a_knock(self):
        cases = [  # name, pointer steps (dx, dy) from the press
            ("right and down", [(10 * i, 5 * i) for i in range(1, 7)]),
            ("left and up, partly off the screen", [(-60 * i, -40 * i) for i in range(1, 8)]),
        ]
        for name, steps in cases:
            with self.subTest(name):
                program, w = self.start()
                before = w["rect"]
                x, y = client_point(w, *FISH_CENTRE)
                self.bench.move(x, y)
                self.bench.press()
                for dx, dy in steps:
                    self.bench.move(x + dx, y + dy)
                dx, dy = steps[-1]
                rest_drag(self.bench, (before[0] + dx, before[1] + dy))
                self.bench.release()
                expected = [before[0] + dx, before[1] + dy, before[2] + dx, before[3] + dy]
                self.bench.wait_until(lambda: self.rect() == expected, timeout=10,
                                      what=f"the window at {expected} (it is at {self.rect()})")
                moved = self.bench.wait_window()
                if moved["clientOrigin"][0] >= 0 and moved["clientOrigin"][1] >= 0:
                    # A click after it is the first knock: the drag made none.
                    with FastGrab(self.bench) as grab:
                        rest = knock_area(grab, moved)
                        click_fish(self.bench, moved)
                        wait_for_count(self.bench, grab, moved, "1")
                        wait_knock_done(self.bench, grab, moved, rest)
                        self.assertEqual(counter_digits(grab.client(moved)), "1",
                                         "a drag must not knock")
                program.kill()

    def test_plain_click_knocks_without_moving_the_window(self):
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            click_fish(self.bench, w)
            wait_for_count(self.bench, grab, w, "1")
        self.assertEqual(self.rect(), w["rect"])

    def test_right_button_opens_the_two_item_menu_at_the_pointer(self):
        program, w = self.start()
        for name, point in [("fish centre", FISH_CENTRE), ("fish's right part", (232, 150))]:
            with self.subTest(name):
                pointer = client_point(w, *point)
                click_client(self.bench, w, *point, button=3)
                menu = self.bench.wait_window(MENU_CLASS, timeout=5)
                left, top, width, height = rect_box(menu["rect"])
                self.assertLessEqual(abs(left - pointer[0]), 2, f"menu at {menu['rect']}")
                self.assertLessEqual(abs(top - pointer[1]), 2, f"menu at {menu['rect']}")
                self.assertEqual(menu["owner"], w["hwnd"], "owned by the widget's window")
                with FastGrab(self.bench) as grab:
                    shot = grab.grab((left, top, width, height))
                rows = menu_rows(shot)
                self.assertEqual(len(rows), 2, f"two items, text rows {rows}")
                self.assertLess(height, 2 * 30, "no room for a third item")
                # "自动功德" has twice the characters of "退出"
                widths = [item_text_width(shot, r) for r in rows]
                self.assertTrue(1.6 <= widths[0] / widths[1] <= 2.4, f"text widths {widths}")
                self.assertEqual([check_mark_ink(shot, r) for r in rows], [0, 0],
                                 "no check mark while auto merit is off")
                # A click elsewhere closes it without a choice.
                click_client(self.bench, w, *BLANK)
                self.bench.wait_until(lambda: not self.bench.windows(MENU_CLASS),
                                      timeout=5, what="the menu to close")
                self.assertTrue(program.running())
        with FastGrab(self.bench) as grab:
            self.assertEqual(counter_digits(grab.client(w)), "", "the menu never knocks")


if __name__ == "__main__":
    unittest.main()

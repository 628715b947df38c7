"""Auto merit from the popup menu: a knock a second, the check mark, switching it off,
and the ways out with it on."""
import time
import unittest

from harness import widget_helpers as wh
from harness.program_case import ProgramCase

AUTO_MERIT, EXIT = 0, 1  # item indexes in the popup


class AutoMerit(ProgramCase):
    def menu_shot(self, w):
        menu = wh.open_menu(self.bench, w)
        with wh.FastGrab(self.bench) as grab:
            shot = grab.grab(wh.rect_box(menu["rect"]))
        return menu, shot, wh.menu_rows(shot)

    def count_at(self, grab, w, start, seconds):
        time.sleep(max(0.0, start + seconds - time.monotonic()))
        return wh.counter_digits(grab.client(w))

    def test_knocks_once_a_second_with_its_check_mark_until_chosen_again(self):
        program, w = self.start()
        with wh.FastGrab(self.bench) as grab:
            menu, off_shot, rows = self.menu_shot(w)
            on_at = wh.choose_item(self.bench, menu, AUTO_MERIT)
            self.assertEqual(self.count_at(grab, w, on_at, 0.6), "",
                             "the first knock comes a full second after switching on")
            self.assertEqual(self.count_at(grab, w, on_at, 3.5), "3",
                             "one knock a second for 3.5 s")

            menu, on_shot, rows = self.menu_shot(w)
            self.assertGreater(wh.check_mark_ink(on_shot, rows[AUTO_MERIT]), 5,
                               "\"自动功德\" shows its check mark while on")
            self.assertEqual(wh.check_mark_ink(on_shot, rows[EXIT]), 0)
            self.assertEqual(wh.check_mark_ink(off_shot, rows[AUTO_MERIT]), 0)
            # Chosen with the right button this time: either button chooses.
            off_at = wh.choose_item(self.bench, menu, AUTO_MERIT, button=3)
            reached = wh.counter_digits(grab.client(w))
            self.assertIn(reached, ("3", "4"))
            self.assertEqual(self.count_at(grab, w, off_at, 1.6), reached,
                             "no more knocks once switched off")

            menu, again, rows = self.menu_shot(w)
            self.assertEqual(wh.check_mark_ink(again, rows[AUTO_MERIT]), 0,
                             "the check mark is gone")
            wh.click_client(self.bench, w, *wh.BLANK)
            # Clicks go on counting from where auto merit left off.
            wh.click_fish(self.bench, w)
            wh.wait_for_count(self.bench, grab, w, str(int(reached) + 1))

    def test_exit_and_escape_end_with_zero_while_auto_merit_is_on(self):
        def exit_item(w):
            wh.choose_item(self.bench, wh.open_menu(self.bench, w), EXIT)

        def escape(w):
            self.focus(w)
            self.bench.key("Escape")

        for name, action in [("退出", exit_item), ("Escape", escape)]:
            with self.subTest(name):
                program, w = self.start()
                wh.choose_item(self.bench, wh.open_menu(self.bench, w), AUTO_MERIT)
                action(w)
                self.assertEqual(program.wait(timeout=10), 0)
                self.assertEqual(self.bench.windows(), [])


if __name__ == "__main__":
    unittest.main()

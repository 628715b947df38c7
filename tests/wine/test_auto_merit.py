"""Auto merit from the popup menu: a knock a second, the check mark, switching it off, the
knocks going on while the popup is open, and the ways out with it on. Times are checked
against the timer's own period from the moment it was switched on (a tick is never early;
a busy machine only makes it late), never against fixed wall-clock offsets."""
import os
import time
import unittest

from harness import bench as benchmod
from harness.clicks import click_client, click_fish
from harness.counter_reading import counter_digits, wait_for_count
from harness.knock_view import knock_area, wait_knock_done
from harness.layout import BLANK, COUNTER, FISH_CENTRE, rect_box
from harness.popup_menu import MENU_CLASS, check_mark_ink, choose_item, menu_rows, open_menu
from harness.program_case import ProgramCase
from harness.x_screen import FastGrab

AUTO_MERIT, EXIT = 0, 1  # item indexes in the popup
PERIOD = 1.0
EARLY = 0.05  # timer and clock granularity
# A point of the fish that opens the popup above the counter's digits, so they stay seen.
HIGH_ON_FISH = (205, 110)


class AutoMerit(ProgramCase):
    def menu_shot(self, w, point=FISH_CENTRE):
        click_client(self.bench, w, *point, button=3)
        menu = self.bench.wait_window(MENU_CLASS, timeout=10)
        with FastGrab(self.bench) as grab:
            shot = grab.grab(rect_box(menu["rect"]))
        return menu, shot, menu_rows(shot)

    def follow(self, grab, w, last, timeout=30, while_=None):
        """Reads the counter until it shows `last`; returns each new reading with the time
        it was first seen. `while_` must hold at every reading."""
        seen = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            now = time.monotonic()
            reading = counter_digits(grab.client(w))
            if while_:
                self.assertTrue(while_(), f"after the readings {seen}")
            if not seen or seen[-1][1] != reading:
                seen.append((now, reading))
            if reading == last:
                return seen
            time.sleep(0.05)
        self.fail(f"the counter did not reach {last!r} within {timeout} s: {seen}")

    def assert_on_the_timers_ticks(self, seen, on_at, first_count=0):
        """Each knock shows at the earliest one period after the one before it was due."""
        for at, reading in seen:
            if reading in ("", str(first_count)):
                continue
            ticks = int(reading) - first_count
            self.assertGreaterEqual(at - on_at, ticks * PERIOD - EARLY,
                                    f"knock {reading} came before its tick: {seen}")
        counts = [int(r) for _, r in seen if r]
        self.assertEqual(counts, sorted(set(counts)), f"one knock at a time: {seen}")

    def test_knocks_once_a_second_with_its_check_mark_until_chosen_again(self):
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            menu, off_shot, rows = self.menu_shot(w)
            on_at = time.monotonic()  # before the click that switches it on
            choose_item(self.bench, menu, AUTO_MERIT)
            seen = self.follow(grab, w, "3")
            self.assert_on_the_timers_ticks(seen, on_at)

            menu, on_shot, rows = self.menu_shot(w)
            self.assertGreater(check_mark_ink(on_shot, rows[AUTO_MERIT]), 5,
                               "\"自动功德\" shows its check mark while on")
            self.assertEqual(check_mark_ink(on_shot, rows[EXIT]), 0)
            self.assertEqual(check_mark_ink(off_shot, rows[AUTO_MERIT]), 0)
            # Chosen with the right button this time: either button chooses.
            choose_item(self.bench, menu, AUTO_MERIT, button=3)
            off_at = time.monotonic()  # the menu is gone: the choice has been handled
            reached = counter_digits(grab.client(w))
            self.assertGreaterEqual(int(reached), 3)

            menu, again, rows = self.menu_shot(w)
            self.assertEqual(check_mark_ink(again, rows[AUTO_MERIT]), 0,
                             "the check mark is gone")
            click_client(self.bench, w, *BLANK)
            self.bench.wait_until(lambda: not self.bench.windows(MENU_CLASS),
                                  what="the menu to close")
            # More than a period after switching off, a click is the next knock, and stays
            # the only one once its animation (the timers) has run: auto merit is off.
            while time.monotonic() < off_at + PERIOD * 1.3:
                time.sleep(0.05)
            rest = knock_area(grab, w)
            click_fish(self.bench, w)
            wait_for_count(self.bench, grab, w, str(int(reached) + 1))
            wait_knock_done(self.bench, grab, w, rest)
            self.assertEqual(counter_digits(grab.client(w)), str(int(reached) + 1),
                             "no knock of its own once switched off")

    def test_auto_merit_goes_on_while_the_popup_is_open(self):
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            menu, _, _ = self.menu_shot(w)
            on_at = time.monotonic()
            choose_item(self.bench, menu, AUTO_MERIT)
            self.follow(grab, w, "1")
            menu, _, _ = self.menu_shot(w, HIGH_ON_FISH)
            top = menu["rect"][1] - w["clientOrigin"][1]
            self.assertLess(menu["rect"][3] - w["clientOrigin"][1], COUNTER[1],
                            f"the popup (client top {top}) leaves the counter in sight")
            opened = int(counter_digits(grab.client(w)) or 0)
            # The popup's own loop runs the timers: two more knocks while it stays open.
            seen = self.follow(grab, w, str(opened + 2),
                               while_=lambda: bool(self.bench.windows(MENU_CLASS)))
            self.assert_on_the_timers_ticks(seen, on_at)
            self.assertTrue(self.bench.windows(MENU_CLASS), "the popup is still open")
            self.bench.key("Escape")
            self.bench.wait_until(lambda: not self.bench.windows(MENU_CLASS),
                                  what="the menu to close")
            self.assertTrue(program.running())

    def test_exit_and_escape_end_with_zero_while_auto_merit_is_on(self):
        def exit_item(w):
            choose_item(self.bench, open_menu(self.bench, w), EXIT)

        def escape(w):
            self.focus(w)
            self.bench.key("Escape")

        for name, action in [("退出", exit_item), ("Escape", escape)]:
            with self.subTest(name):
                program, w = self.start()
                choose_item(self.bench, open_menu(self.bench, w), AUTO_MERIT)
                action(w)
                self.assertEqual(program.wait(timeout=10), 0)
                self.assertEqual(self.bench.windows(), [])


class StuckSoundBench(benchmod.Bench):
    """Plays into a named pipe that nobody reads: opening the sound device waits for a
    reader for ever, so the sound thread's first multimedia command never returns."""

    def _write_alsa_config(self):
        pipe = self.home / "nobody-reads.raw"
        os.mkfifo(pipe)
        (self.home / ".asoundrc").write_text(benchmod.alsa_file_device("stuck", pipe))


class ExitWithSoundStuck(ProgramCase):
    @classmethod
    def setUpClass(cls):
        cls.bench = StuckSoundBench(cls.desktop).__enter__()

    def test_exit_while_a_sound_command_is_still_running_ends_at_once(self):
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            click_fish(self.bench, w)
            wait_for_count(self.bench, grab, w, "1")
        chosen = choose_item(self.bench, open_menu(self.bench, w), EXIT)
        self.assertEqual(program.wait(timeout=30), 0)
        took = time.monotonic() - chosen
        print(f"\n\"退出\" with the sound command stuck: the process ended {took * 1000:.0f} ms "
              f"after the choice")
        # The way out gives the stuck sound thread 250 ms and then ends the process; waiting
        # for the thread would take for ever.
        self.assertLess(took, 2.5, "the process ends at once, not after the sound command")

if __name__ == "__main__":
    unittest.main()

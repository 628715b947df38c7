"""Under a window manager (openbox on the bench's display, Wine without its virtual desktop,
as the release's launcher runs it): the window has the keyboard as soon as it is shown,
with no click, and again whenever the manager activates it (Alt+Tab, a pager's request,
the window before it closed, Alt+Tab to it minimized), while it keeps no taskbar button.
The display-scale set (drags, the keys and the popup where the fish is drawn, what a
screen reader finds and hears) runs there too, at 96 and 192 dpi; the 96-dpi drags and
menu and the keyboard's knocks and popup choices as well."""
import unittest

import test_display_scale as scale
import test_drag_and_menu as drag_and_menu
import test_keyboard as keyboard
from harness import keyboard_helpers as kh
from harness.counter_reading import wait_for_count
from harness.layout import COUNTER
from harness.managed_windows import (OtherWindow, program_x_window, wait_x_focus,
                                     x_window_states)
from harness.x_screen import FastGrab


class UnderAWindowManagerAt96dpi(scale.ScaleAt96dpi):
    window_manager = True
    reads_colour_schemes = False  # colours do not depend on the manager

    def start_with_the_keyboard(self):
        """Starts the program; returns it, its window and its X window once X's keyboard
        focus is there, without a click."""
        program, w = self.start()
        mine = program_x_window(self.bench)
        wait_x_focus(self.bench, mine, "the window just shown")
        return program, w, mine

    def knock_with_space(self, grab, w, count):
        self.bench.key("space")
        wait_for_count(self.bench, grab, w, str(count), box=self.dev_box(COUNTER))

    def test_right_after_start_space_knocks_and_escape_or_alt_f4_ends_the_program(self):
        for start, way_out in enumerate(["Escape", "alt+F4", "Escape"], start=1):
            with self.subTest(start=start, way_out=way_out):
                try:
                    program, w, mine = self.start_with_the_keyboard()
                    self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", x_window_states(self.bench, mine),
                                  "no taskbar button")
                    with FastGrab(self.bench) as grab:
                        self.knock_with_space(grab, w, 1)
                    self.bench.key(way_out)
                    self.assertEqual(program.wait(), 0)
                finally:  # the next start is alone, whatever happened to this one
                    for started in self.bench.programs:
                        started.kill()

    def test_the_keyboard_comes_back_whenever_the_manager_activates_the_window(self):
        program, w, mine = self.start_with_the_keyboard()

        def restored_by_alt_tab(other):
            self.bench.xdotool("windowminimize", mine)
            self.bench.wait_until(lambda: "_NET_WM_STATE_HIDDEN" in
                                  x_window_states(self.bench, mine), what="the window minimized")
            self.bench.key("alt+Tab")

        ways = [("Alt+Tab", lambda other: self.bench.key("alt+Tab")),
                ("a pager's request", lambda other: self.bench.xdotool("windowactivate", mine)),
                ("the other window closed", lambda other: other.close()),
                ("Alt+Tab to the window minimized", restored_by_alt_tab)]
        knocks = 0
        with FastGrab(self.bench) as grab:
            for name, give_back in ways:
                with self.subTest(name), OtherWindow(self.bench) as other:
                    give_back(other)
                    wait_x_focus(self.bench, mine, name)
                    self.knock_with_space(grab, w, knocks + 1)
                    knocks += 1

    def test_the_focus_a_screen_reader_hears_is_where_the_keys_go(self):
        program, w, mine = self.start_with_the_keyboard()
        # The probe's own window takes the activation, then hands it back.
        heard = kh.accessibility(self.bench, "focus", w)
        self.assertIn(1, heard["focusedChildren"], "the fish's focus event")
        wait_x_focus(self.bench, mine, "the window the screen reader heard focused")
        with FastGrab(self.bench) as grab:
            self.knock_with_space(grab, w, 1)


class UnderAWindowManagerAt192dpi(UnderAWindowManagerAt96dpi):
    dpi = 192


class DragAndMenuUnderAWindowManager(drag_and_menu.DragAndMenu):
    window_manager = True


class KeyboardUnderAWindowManager(keyboard.Keyboard):
    window_manager = True


if __name__ == "__main__":
    unittest.main()

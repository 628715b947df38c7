"""A handler that throws ends nothing: the program's window and controls with handlers
that throw (tests/win/failing_handlers.cpp) from the engine's callback (the fish's click)
and from the window procedure (a key, the first timer tick). Each throw is noted before it
is thrown; after each the program is still there and handles the next, and Escape ends it
with exit code 0."""
import unittest

from harness import bench as benchmod
from harness.clicks import click_fish
from harness.program_case import ProgramCase

FAILING_HANDLERS = benchmod.WIN_DIR / "failing_handlers.exe"


class HandlerFailures(ProgramCase):
    def test_the_program_goes_on_past_each_throwing_handler(self):
        folder = self.folder("Failing")
        log = folder / "thrown.log"
        program = self.bench.start(FAILING_HANDLERS, args=[r"C:\Failing\thrown.log"])
        window = self.bench.wait_window()

        def noted(line):
            self.bench.wait_until(lambda: log.exists() and line in log.read_text().split("\n"),
                                  timeout=10, what=f'"{line}" in the log')

        noted("timer")
        for n in (1, 2):  # the second click is handled: the first did not end anything
            click_fish(self.bench, window)
            noted(f"click {n}")
        self.focus(window)
        self.bench.key("space")
        noted("key")
        self.assertTrue(program.running())
        self.bench.key("Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(log.read_text().split("\n")[-2], "ended")


if __name__ == "__main__":
    unittest.main()

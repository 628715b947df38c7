"""Two first runs of the release's run-with-wine.sh at once (a second click while the
first run is still setting up): one sets up while the other says that it waits for it;
both show the window, and both end with exit code 0 on Escape."""
import unittest

from harness.launcher import PREPARING, WAITING, LauncherHome, unpacked_release
from harness.program_case import ProgramCase

LANG = "C.UTF-8"


class LauncherTwice(ProgramCase):
    def test_two_first_runs_at_once_both_show_the_window_and_end_on_escape(self):
        user = LauncherHome(self.bench)
        self.addCleanup(user.remove)
        script = unpacked_release(user.home / "download") / "run-with-wine.sh"
        runs = [user.start(script, LANG), user.start(script, LANG)]
        user.wait_window(count=2)
        self.assertEqual(len(user.setups()), 1, "one of them set the prefix up")
        self.assertEqual(sorted(run.printed().strip() for run in runs),
                         sorted([PREPARING, WAITING]),
                         "the one that set up said so; the other said that it waits")

        # Both windows open in the same place: Escape ends the one on top, then the other.
        codes = []
        while runs:
            user.give_keyboard(user.wait_window()[0]["clientOrigin"])
            self.bench.key("Escape")
            ended = self.bench.wait_until(lambda: [r for r in runs if not r.running()],
                                          timeout=30, what="one of them to end")
            codes += [run.wait() for run in ended]
            runs = [run for run in runs if run not in ended]
        self.assertEqual(codes, [0, 0])


if __name__ == "__main__":
    unittest.main()

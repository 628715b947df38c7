"""A storm of real clicks on the fish: 1,000 clicks as fast as X input goes, each counted
exactly once, and the program still answers Escape right after."""
import time
import unittest

from harness.reliability_helpers import (DIALOG_CLASS, DigitReader, QuietProgramCase,
                                         escape_exit_code, knock)

STORM = 1000


class InputStorm(QuietProgramCase):
    def test_thousand_fast_clicks_count_once_each_and_escape_still_ends_it(self):
        program, window = self.start()
        reader = DigitReader()
        reader.learn(self.bench, window)  # ten slow knocks: the counter shows 10
        started = time.monotonic()
        knock(self.bench, window, times=STORM)
        expected = str(10 + STORM)
        reading = reader.wait_reading(self.bench, window, expected, timeout=60)
        print(f"{STORM} clicks sent and counted in {time.monotonic() - started:.1f} s")
        self.assertEqual(reading, expected, "every click counts exactly once")
        self.assertEqual(self.bench.windows(DIALOG_CLASS), [])
        self.assertEqual(escape_exit_code(self, program, window, timeout=5), 0)


if __name__ == "__main__":
    unittest.main()

"""A short soak: a few hundred real clicks, then a minute of auto merit. Sampled every few
seconds, the program's objects stay exactly as many and its memory nearly flat once warm;
every knock is counted. tools/soak.sh runs the long version."""
import unittest

from harness.reliability_helpers import (FLAT_MEASURES, MEMORY_MEASURES, DigitReader,
                                         QuietProgramCase, drift, escape_exit_code, soak)

CLICKS = 300
BATCH = 50
AUTO_SECONDS = 60
EVERY_SECONDS = 5
MEMORY_GROWTH_LIMIT = 512 * 1024


class ShortSoak(QuietProgramCase):
    def test_clicks_and_a_minute_of_auto_merit_leave_resources_flat(self):
        program, window = self.start()
        reader = DigitReader()
        reader.learn(self.bench, window)
        samples = soak(self.bench, program, window, CLICKS, AUTO_SECONDS, EVERY_SECONDS,
                       batch=BATCH)
        changes = drift(samples)
        for key in FLAT_MEASURES:
            with self.subTest(key):
                self.assertEqual(changes[key]["min"], changes[key]["max"],
                                 f"{key} after warm-up: {changes[key]}")
        for key in MEMORY_MEASURES:
            with self.subTest(key):
                self.assertLess(changes[key]["max"] - changes[key]["first"],
                                MEMORY_GROWTH_LIMIT, f"{key} after warm-up: {changes[key]}")
        # Ten learning knocks, the warm-up batch, the clicks, one auto knock a second.
        shown = int(reader.wait_reading(self.bench, window, "", timeout=0))
        # The auto phase lasts a little longer than asked when sampling is slow: a tenth of
        # its seconds may add knocks, none may be missing.
        expected = 10 + BATCH + CLICKS + AUTO_SECONDS
        self.assertTrue(expected - 2 <= shown <= expected + 2 + AUTO_SECONDS // 10,
                        f"{shown}, not about {expected}")
        self.assertEqual(escape_exit_code(self, program, window), 0)


if __name__ == "__main__":
    unittest.main()

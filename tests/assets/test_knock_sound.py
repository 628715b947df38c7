"""The knock sound beside the program: decodes, is short, loud, decays and ends silent."""
import math
import os
import unittest

from assetkit import decode_audio, take_args

ASSETS, = take_args("assets-dir")
FULL_SCALE = 32768


def dbfs(sample):
    return 20 * math.log10(max(abs(sample), 1) / FULL_SCALE)


class KnockSound(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rate, cls.samples = decode_audio(os.path.join(ASSETS, "木鱼.mp3"))

    def window_peaks(self, ms=10):
        n = self.rate * ms // 1000
        return [max(abs(s) for s in self.samples[i:i + n]) for i in range(0, len(self.samples), n)]

    def test_lasts_150_to_300_ms(self):
        seconds = len(self.samples) / self.rate
        self.assertGreaterEqual(seconds, 0.150)
        self.assertLessEqual(seconds, 0.300)

    def test_peak_is_near_full_scale_without_clipping(self):
        peak = max(abs(s) for s in self.samples)
        self.assertGreater(dbfs(peak), -3.0)
        self.assertLess(peak, FULL_SCALE - 1, "clipped")

    def test_strikes_at_once_and_dies_away(self):
        peaks = self.window_peaks()
        loudest = peaks.index(max(peaks))
        self.assertLessEqual(loudest, 5, "the knock must be loudest in its first 60 ms")
        # a knock, not a tone: well down after 100 ms, and falling all the way
        self.assertLess(dbfs(peaks[loudest + 10]) - dbfs(peaks[loudest]), -20)
        self.assertLess(dbfs(max(peaks[-8:])), -50)

    def test_ends_in_digital_silence(self):
        tail = self.samples[-self.rate // 100:]
        self.assertTrue(all(s == 0 for s in tail), "last 10 ms are not exactly zero")


if __name__ == "__main__":
    unittest.main()

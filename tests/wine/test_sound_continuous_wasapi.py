"""The continuity of test_sound_continuous on WASAPI, forced (SANDALBY_SOUND_DEVICE): the
first and a later knock on each length and format, and a knock that cuts a playing MP3."""
import sys
import unittest

from harness import continuity as cont
from test_sound_continuous import ContinuousPlays


class ContinuousOnWasapi(ContinuousPlays, cont.ContinuityCase):
    env = {"SANDALBY_SOUND_DEVICE": "wasapi"}

    def test_a_knock_that_cuts_a_playing_mp3_starts_it_whole(self):
        folder = self.temp_folder()
        wav = cont.sweep_wav(folder / "sweep.wav", 2.0)
        sound = cont.mp3_of(wav, folder / "sweep.mp3")
        program, window = self.start_playing(sound)
        try:
            for after in (0.3, 1.2):
                with self.subTest(f"cut {after} s in"):
                    result = self.cut_and_check(window, cont.read_wav(wav), 2.0, after)
                    print(f"MP3, cut {after} s in: {result}", file=sys.stderr)
                    self.assertTrue(result.continuous, str(result))
        finally:
            self.stop_program(program)


if __name__ == "__main__":
    unittest.main()

"""The continuity of test_sound_continuous on WASAPI, forced (SANDALBY_SOUND_DEVICE): the
first and a later knock on each length and format, and a knock that cuts a playing MP3."""
import unittest

from harness import continuity as cont
from test_sound_continuous import ContinuousPlays


class ContinuousOnWasapi(ContinuousPlays, cont.ContinuityCase):
    env = {"SANDALBY_SOUND_DEVICE": "wasapi"}

    def test_a_knock_that_cuts_a_playing_mp3_starts_it_whole(self):
        self.check_cuts(("MP3",))


if __name__ == "__main__":
    unittest.main()

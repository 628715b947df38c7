"""A click on the wooden fish: the counter, the knock sound, and the same knock in silence
when "木鱼.mp3" is missing."""
import unittest

from harness import sound_capture as sc
from harness.clicks import click_fish
from harness.counter_reading import counter_digits, wait_for_count
from harness.knock_view import knock_area, knock_seen, wait_knock_done, watch_knock
from harness.program_case import ProgramCase
from harness.reliability_helpers import forget_audio
from harness.x_screen import FastGrab

HEARD = 1000  # peak of a played knock; the sound file peaks near 17000


class Knock(ProgramCase):
    def test_counter_shows_the_number_of_clicks(self):
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            # At start, once drawn, the counter shows "今日功德：" alone.
            wait_for_count(self.bench, grab, w, "", timeout=10)
            rest = knock_area(grab, w)
            for clicks, shown in [(1, "1"), (2, "3")]:
                with self.subTest(after=shown):
                    for _ in range(clicks):
                        click_fish(self.bench, w)
                    wait_for_count(self.bench, grab, w, shown)
                    # And it stays there once the knock is over: one click is one knock.
                    wait_knock_done(self.bench, grab, w, rest)
                    self.assertEqual(counter_digits(grab.client(w)), shown)

    def test_knock_sounds_and_behaves_the_same_without_the_sound_file(self):
        for name, with_sound in [("with 木鱼.mp3", True), ("without 木鱼.mp3", False)]:
            with self.subTest(name):
                exe = self.bench.install(self.folder("knock"), with_sound=with_sound)
                forget_audio(self.bench)
                program, w = self.start(exe)
                with FastGrab(self.bench) as grab:
                    seen = knock_seen(watch_knock(self.bench, grab, w, seconds=1.2))
                    self.assertEqual(seen.problems(), [])
                    self.assertEqual(counter_digits(grab.client(w)), "1")
                if with_sound:
                    self.bench.wait_until(lambda: self.bench.audio_peak() > HEARD, timeout=3,
                                          what="the knock in the captured sound")
                else:
                    self.assertEqual(self.bench.audio_peak(), 0, "nothing may be heard")
                program.kill()


class KnockSoundAgain(sc.RecorderProgramCase):
    def test_second_knock_plays_the_sound_again_from_its_start(self):
        program, w = self.start()
        before = len(self.bench.onsets())
        with FastGrab(self.bench) as grab:
            click_fish(self.bench, w)
            self.bench.wait_onsets(before + 1, timeout=10, what="the first knock's sound")
            click_fish(self.bench, w)
            wait_for_count(self.bench, grab, w, "2")
        self.bench.wait_onsets(before + 2, timeout=10, what="the second start of the sound")
        program.kill()


if __name__ == "__main__":
    unittest.main()

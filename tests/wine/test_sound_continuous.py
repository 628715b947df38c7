"""Every play heard as the file has it, from its first sample to its last at one constant
offset (harness/continuity.py): sweeps of 1.5, 2 and 10 s, WAV and MP3, at the first knock
after start and at a later one, on waveOut (the device under Wine); and a knock that cuts a
playing sound 0.3 s and 1.2 s in, whose new sound starts the same way."""
import sys
import unittest

from harness import continuity as cont

LENGTHS = (1.5, 2.0, 10.0)


def sources(folder):
    """(name, file played, the samples it should be heard as, seconds) for each length."""
    for seconds in LENGTHS:
        wav = cont.sweep_wav(folder / f"sweep{seconds}.wav", seconds)
        samples = cont.read_wav(wav)
        yield f"{seconds} s WAV", wav, samples, seconds
        yield f"{seconds} s MP3", cont.mp3_of(wav, folder / f"sweep{seconds}.mp3"), samples, seconds


class ContinuousPlays:
    def check_cuts(self, kinds):
        """A knock 0.3 s and one 1.2 s into a playing 2 s sweep of each kind (WAV, MP3): the
        continuity of the play each starts."""
        folder = self.temp_folder()
        wav = cont.sweep_wav(folder / "sweep.wav", 2.0)
        samples = cont.read_wav(wav)
        files = {"WAV": wav, "MP3": cont.mp3_of(wav, folder / "sweep.mp3")}
        for kind in kinds:
            program, window = self.start_playing(files[kind])
            try:
                for after in (0.3, 1.2):
                    with self.subTest(f"{kind}, cut {after} s in"):
                        result = self.cut_and_check(window, samples, 2.0, after)
                        print(f"{kind}, cut {after} s in: {result}", file=sys.stderr)
                        self.assertTrue(result.continuous, str(result))
            finally:
                self.stop_program(program)

    def test_first_and_later_knocks_are_heard_whole_at_one_offset(self):
        for name, sound, samples, seconds in sources(self.temp_folder()):
            program, window = self.start_playing(sound)
            try:
                for knock_name in ("first knock", "later knock"):
                    with self.subTest(f"{name}, {knock_name}"):
                        result = self.knock_and_check(window, samples, seconds)
                        print(f"{name}, {knock_name}: {result}", file=sys.stderr)
                        self.assertTrue(result.continuous, str(result))
            finally:
                self.stop_program(program)


class ContinuousOnWaveOut(ContinuousPlays, cont.ContinuityCase):
    def test_a_knock_that_cuts_a_playing_sound_starts_it_whole(self):
        self.check_cuts(("WAV", "MP3"))


if __name__ == "__main__":
    unittest.main()

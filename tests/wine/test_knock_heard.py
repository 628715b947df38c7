"""The knock heard through the recorder: the first knock, a knock cutting the sound and
starting it again, a long sound restarted from its start, every MP3 and WAV form heard
through the program's own decoder (without Wine's multimedia graph), another format under
the sound's name heard through the command-string player, and handles that stay flat when
nothing can play (an unplayable file; no sound device at all)."""
import shutil
import subprocess
import time
import unittest

from harness import bench as benchmod
from harness import sound_capture as sc
from harness.reliability_helpers import DigitReader, knock, sample
from harness.layout import FISH_CENTRE, client_point


class KnockHeard(sc.RecorderProgramCase):
    def install(self, sound_bytes=None, sound_file=None, name="Heard"):
        folder = self.folder(name)
        exe = self.bench.install(folder, with_sound=sound_bytes is None and sound_file is None)
        target = folder / benchmod.SOUND.name
        if sound_bytes is not None:
            target.write_bytes(sound_bytes)
        if sound_file is not None:
            shutil.copyfile(sound_file, target)
        return exe

    def start_with(self, exe):
        program, window = self.start(exe)
        fish = client_point(window, *FISH_CENTRE)
        return program, window, fish

    def test_first_knock_heard_then_two_knocks_100_ms_apart_give_two_onsets(self):
        program, window, fish = self.start_with(self.install())
        before = len(self.bench.onsets())
        clicked = sc.click_times(self.bench, *fish)
        heard = self.bench.wait_onsets(before + 1, timeout=5, what="the first knock")
        self.assertGreater(heard[before], clicked, "heard after the click")
        self.assertFalse(sc.uses_multimedia_graph(program.popen.pid),
                         "played by the program's own decoder and device")
        time.sleep(0.5)  # the first sound has ended
        sc.click_times(self.bench, *fish, times=2, gap_ms=100)
        onsets = self.bench.wait_onsets(before + 3, timeout=5, what="two more onsets")
        self.assertGreater(onsets[before + 2] - onsets[before + 1], 0.05,
                           "the second knock restarts the sound")

    def test_a_long_sound_restarts_from_its_start_at_each_knock(self):
        folder = self.temp_folder()
        sound = sc.mp3(sc.marker_file(folder / "long.wav", folder), folder / "long.mp3")
        program, window, fish = self.start_with(self.install(sound_file=sound, name="Long"))
        before = len(self.bench.onsets())
        for n in range(1, 4):
            knock(self.bench, window)
            # The marker is the only loud part: each onset is the file's start again.
            self.bench.wait_onsets(before + n, timeout=5, what=f"marker {n}")
            time.sleep(0.4)
        self.assertEqual(len(self.bench.onsets()), before + 3)

    def test_every_mp3_form_and_a_wav_heard_through_the_decoder(self):
        folder = self.temp_folder()
        cases = []
        for channels in (1, 2):
            for rate in (22050, 44100, 48000):
                wav = sc.tone_wav(folder / f"t{channels}-{rate}.wav", rate=rate, channels=channels,
                                  lead_silence=0.05)
                for id3, xing in ((False, False), (True, True), (False, True), (True, False)):
                    if (id3, xing) in ((False, True), (True, False)) and rate != 44100:
                        continue  # the tag and the frame alone: once per channel count
                    name = f"{channels} ch {rate} Hz{' ID3v2' if id3 else ''}{' Xing' if xing else ''}"
                    cases.append((name, sc.mp3(wav, folder / f"{len(cases)}.mp3", id3=id3, xing=xing)))
        cases.append(("WAV 16-bit stereo 44.1 kHz",
                      sc.tone_wav(folder / "plain.wav", channels=2, lead_silence=0.05)))
        for name, sound in cases:
            with self.subTest(name):
                program, window, fish = self.start_with(self.install(sound_file=sound, name="Forms"))
                try:
                    before = len(self.bench.onsets())
                    knock(self.bench, window)
                    self.bench.wait_onsets(before + 1, timeout=5, what="the knock")
                    self.assertFalse(sc.uses_multimedia_graph(program.popen.pid),
                                     "played by the program's own decoder")
                finally:
                    program.kill()
                    self.bench.wait_until(lambda: not self.bench.windows(), what="the window to go")

    def test_an_ogg_under_the_sounds_name_is_heard_through_the_command_string_player(self):
        folder = self.temp_folder()
        ogg = folder / "knock.ogg"
        sc.tone_wav(folder / "k.wav")
        subprocess.run(["sox", str(folder / "k.wav"), str(ogg)], check=True, capture_output=True)
        program, window, fish = self.start_with(self.install(sound_file=ogg, name="Ogg"))
        before = len(self.bench.onsets())
        knock(self.bench, window)
        self.bench.wait_onsets(before + 1, timeout=10, what="the OGG knock")
        self.assertTrue(sc.uses_multimedia_graph(program.popen.pid), "played by the fallback")


class FlatWhenNothingPlays(unittest.TestCase):
    """100 knocks that cannot sound leave the program's handles and memory where 10 did."""

    def check_flat(self, bench_class, sound):
        with bench_class() as bench:
            folder = bench.drive_c() / "Flat"
            shutil.rmtree(folder, ignore_errors=True)
            folder.mkdir(parents=True)
            exe = bench.install(folder, with_sound=sound is None)
            if sound is not None:
                (folder / benchmod.SOUND.name).write_bytes(sound)
            program = bench.start(exe)
            window = bench.wait_window()
            reader = DigitReader()
            reader.learn(bench, window)  # ten knocks, slowly: first-use allocations made
            time.sleep(0.5)
            first = sample(bench, program, window)
            for _ in range(10):
                knock(bench, window, times=10)
                time.sleep(0.05)
            self.assertEqual(reader.wait_reading(bench, window, "110"), "110", "every knock counts")
            last = sample(bench, program, window)
            self.assertTrue(program.running())
            self.assertEqual(bench.windows("#32770"), [], "no message box")
            self.assertLessEqual(last["handles"] - first["handles"], 5,
                                 f"handles {first['handles']} -> {last['handles']}")
            self.assertLessEqual(last["rss"] - first["rss"], 4 << 20,
                                 f"resident {first['rss']} -> {last['rss']}")
            program.kill()

    def test_an_unplayable_file(self):
        self.check_flat(sc.RecorderBench, b"not a sound at all\r\n" * 20)

    def test_no_sound_device(self):
        self.check_flat(sc.NoDeviceBench, None)


if __name__ == "__main__":
    unittest.main()

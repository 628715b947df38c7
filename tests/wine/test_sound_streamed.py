"""The knock's sound streamed through the recorder, which takes samples at the sample rate
as a sound card does: sounds of ten seconds heard whole after one knock (VBR and 64 kbit/s
MP3s, a WAV; on waveOut and on WASAPI), a one-hour MP3 heard from its start at each knock
with flat memory, twenty knocks a second each restarting the sound, and the output device
(the program's own and the command-string player's) closed once the sound has ended, and a
file that is no sound at all costing nothing."""
import subprocess
import time
import unittest

from harness import bench as benchmod
from harness import sound_capture as sc
from harness.reliability_helpers import DigitReader, knock, linux_figures, sample
from harness.layout import FISH_CENTRE, client_point

# Below this many wake-ups a second the process is at rest (a bare window shows 0).
REST_WAKEUPS = 5
WASAPI = {"SANDALBY_SOUND_DEVICE": "wasapi"}


class SoundStreamed(sc.RecorderProgramCase):
    reader = None

    def install(self, sound_file, name="Streamed"):
        folder = self.folder(name)
        exe = self.bench.install(folder, with_sound=False)
        (folder / benchmod.SOUND.name).write_bytes(sound_file.read_bytes())
        return exe

    def heard_length_after_one_knock(self, sound, env=None):
        """Seconds of loud sound captured after one knock on a program playing `sound`."""
        program, window = self.start(self.install(sound), env=env)
        try:
            time.sleep(0.5)  # the start has been decoded ahead of the knock
            offset = sc.capture_size(self.bench)
            before = len(self.bench.onsets())
            knock(self.bench, window)
            self.bench.wait_onsets(before + 1, timeout=10, what="the knock")
            # Heard in real time: wait for the sound's end (or for what is heard to stop
            # growing when it is cut short).
            last, since = -1.0, time.monotonic()
            while time.monotonic() - since < 1.5:
                span = sc.loud_span_since(self.bench, offset)
                if span != last:
                    last, since = span, time.monotonic()
                if span >= 10.2:
                    break
                time.sleep(0.1)
            return last
        finally:
            program.kill()
            self.bench.wait_until(lambda: not self.bench.windows(), what="the window to go")

    def test_ten_second_sounds_are_heard_whole_after_one_knock(self):
        folder = self.temp_folder()
        wav = sc.steady_tone_wav(folder / "ten.wav", 10.0)
        cases = [
            ("WAV, waveOut", wav, None),
            ("WAV, WASAPI", wav, WASAPI),
        ]
        for name, sound, env in cases:
            with self.subTest(name):
                self.assertAlmostEqual(self.heard_length_after_one_knock(sound, env), 10.0,
                                       delta=0.15)

    def test_ten_second_vbr_and_64_kbit_mp3s_are_heard_whole(self):
        folder = self.temp_folder()
        wav = sc.steady_tone_wav(folder / "ten.wav", 10.0)
        cases = [
            ("VBR (lame -V 9)", sc.lame(wav, folder / "vbr.mp3", "-V", "9")),
            ("CBR 64 kbit/s", sc.lame(wav, folder / "cbr64.mp3", "-b", "64")),
        ]
        for name, sound in cases:
            with self.subTest(name):
                self.assertAlmostEqual(self.heard_length_after_one_knock(sound), 10.0,
                                       delta=0.15)

    def knock_marker(self, env=None):
        """Twenty knocks a second, each cutting the sound 50 ms in: the marker at the sound's
        start is heard again and again. (Not at every knock: the recorder keeps real time by
        blocking Wine's writes into the pipe, and Wine holds its stream's lock meanwhile, so
        a cut waits tens of milliseconds for it and a knock that follows within that time
        replaces the one before it unheard; a sound card never blocks Wine that way.)"""
        folder = self.temp_folder()
        sound = sc.mp3(sc.marker_file(folder / "m.wav", folder, seconds=3.0, marker_seconds=0.02),
                       folder / "m.mp3")
        program, window = self.start(self.install(sound, name="Burst"), env=env)
        time.sleep(0.5)
        before = len(self.bench.onsets())
        knock(self.bench, window)
        self.bench.wait_onsets(before + 1, timeout=10, what="the first knock")
        x, y = client_point(window, *FISH_CENTRE)
        self.bench.move(x, y)
        self.bench.xdotool("click", "--repeat", 20, "--delay", 50, 1)
        onsets = self.bench.wait_onsets(before + 11, timeout=15, what="the markers")
        # Every onset is the marker (the rest of the sound is below the onset level), so
        # each one heard after the first knock is the sound started again by a knock.
        clicks_took = 20 * 0.05 + 1.0
        restarted = [t for t in onsets[before + 1:] if t - onsets[before + 1] < clicks_took]
        self.assertGreaterEqual(len(restarted), 10, "the sound restarted at the knocks")

    def test_twenty_knocks_a_second_each_restart_the_sound(self):
        for name, env in (("waveOut", None), ("WASAPI", WASAPI)):
            with self.subTest(name):
                self.knock_marker(env)
                for program in self.bench.programs:
                    program.kill()
                self.bench.wait_until(lambda: not self.bench.windows(), what="the window to go")

    def at_rest(self, program):
        """Waits (generously) for the process to come to rest; its wake-ups a second then."""
        rate = None

        def resting():
            nonlocal rate
            rate = sc.wakeups_per_second(program.popen.pid, 1.0)
            return 0 <= rate <= REST_WAKEUPS  # below 0: a thread ended meanwhile
        try:
            self.bench.wait_until(resting, timeout=15, interval=0, what="the process at rest")
        except benchmod.BenchError:
            pass
        return rate

    def test_the_output_device_is_closed_once_the_sound_has_ended(self):
        folder = self.temp_folder()
        wav = sc.tone_wav(folder / "k.wav", seconds=0.3)
        ogg = folder / "k.ogg"
        subprocess.run(["sox", str(wav), str(ogg)], check=True, capture_output=True)
        cases = [("the program's own device", wav), ("the command-string player", ogg)]
        for name, sound in cases:
            with self.subTest(name):
                program, window = self.start(self.install(sound, name="Rest"))
                try:
                    before = len(self.bench.onsets())
                    knock(self.bench, window)
                    heard = self.bench.wait_onsets(before + 1, timeout=10, what="the knock")[-1]
                    self.bench.move(1, 1)  # a pointer left on the window is polled by Wine
                    rate = self.at_rest(program)
                    self.assertLessEqual(rate, REST_WAKEUPS, "wake-ups a second at rest")
                    self.assertLess(time.monotonic() - heard, 10, "closed soon after the sound")
                finally:
                    program.kill()
                    self.bench.wait_until(lambda: not self.bench.windows(),
                                          what="the window to go")


    def test_a_file_that_is_no_sound_costs_nothing(self):
        folder = self.temp_folder()
        noise = folder / "noise.bin"
        noise.write_bytes(bytes((i * 7919 + 13) % 251 for i in range(40000)))
        program, window = self.start(self.install(noise, name="Noise"))
        time.sleep(1.0)  # what the start-up loads is loaded
        before = sample(self.bench, program, window)
        for _ in range(3):
            knock(self.bench, window)
            time.sleep(0.3)
        self.bench.move(1, 1)
        self.at_rest(program)
        after = sample(self.bench, program, window)
        self.assertFalse(sc.uses_multimedia_graph(program.popen.pid),
                         "the system's media stack is not loaded for it")
        self.assertLessEqual(after["handles"] - before["handles"], 5)
        self.assertLessEqual(after["rss"] - before["rss"], 4 << 20)


class HourLongSound(sc.RecorderProgramCase):
    def test_an_hour_long_mp3_is_heard_from_its_start_at_each_knock_with_flat_memory(self):
        sound = sc.hour_long_mp3()
        reader = DigitReader()
        program, window = self.start()  # the digits, learnt on the knock sound
        reader.learn(self.bench, window)
        program.kill()
        self.bench.wait_until(lambda: not self.bench.windows(), what="the window to go")

        folder = self.folder("Hour")
        exe = self.bench.install(folder, with_sound=False)
        (folder / benchmod.SOUND.name).write_bytes(sound.read_bytes())
        program, window = self.start(exe)
        time.sleep(1.0)  # the start decoded ahead
        start_rss = linux_figures(program.popen.pid)["rss"]
        before = len(self.bench.onsets())
        for n in range(1, 4):
            knock(self.bench, window)
            self.bench.wait_onsets(before + n, timeout=10, what=f"the start at knock {n}")
            time.sleep(1.0)
        self.assertEqual(reader.wait_reading(self.bench, window, "3"), "3")
        self.assertFalse(sc.uses_multimedia_graph(program.popen.pid),
                         "played by the program's own decoder")
        self.assertTrue(program.running())
        grown = linux_figures(program.popen.pid)["rss"] - start_rss
        self.assertLessEqual(grown, 16 << 20, f"resident memory grew by {grown >> 20} MiB")


if __name__ == "__main__":
    unittest.main()

"""The knock sound file missing, empty, cut short, not an MP3, or taken away and put back
while the program runs: silence while nothing can play, every knock still counted, sound
again from a good file, no message box and a clean exit."""
import shutil
import time
import unittest

from harness import bench as benchmod
from harness.reliability_helpers import (DIALOG_CLASS, SILENCE_PEAK, SOUND_PEAK,
                                         CaptureProgramCase, DigitReader, audio_mark,
                                         escape_exit_code, knock, peak_since, wait_sound)

GOOD = benchmod.SOUND.read_bytes()
TEXT = "南无阿弥陀佛 — not a sound at all\r\n".encode("utf-8") * 40


class BadSound(CaptureProgramCase):
    reader = None

    def setUp(self):
        super().setUp()
        if BadSound.reader is None:  # the digits look the same in every run: learn once
            program, window = self.start()
            BadSound.reader = DigitReader()
            BadSound.reader.learn(self.bench, window)
            program.kill()
            self.bench.wait_until(lambda: not self.bench.windows(), what="the window to go")

    def install(self, sound):
        folder = self.folder("Bad sound")
        exe = self.bench.install(folder, with_sound=False)
        if sound is not None:
            (folder / benchmod.SOUND.name).write_bytes(sound)
        return exe

    def knocks_heard(self, window, times, expected_count, heard=False):
        """Knocks `times` times, waits for the counter to read expected_count, and returns
        the loudest sound captured meanwhile; when it should be `heard`, waits (generously)
        for the sound to come: a new file's first command may take a while."""
        mark = audio_mark(self.bench)
        for _ in range(times):
            knock(self.bench, window)
            time.sleep(0.15)
        reading = self.reader.wait_reading(self.bench, window, str(expected_count), timeout=10)
        self.assertEqual(reading, str(expected_count), "every knock counts once")
        if heard:
            return wait_sound(self.bench, mark, timeout=15)
        time.sleep(0.3)  # a sound still starting is captured too
        return peak_since(self.bench, mark)

    def assert_no_message_and_clean_exit(self, program, window):
        self.assertEqual(self.bench.windows(DIALOG_CLASS), [], "no message box")
        self.assertTrue(program.running(), "still running")
        self.assertEqual(escape_exit_code(self, program, window), 0)

    def test_bad_files_play_what_they_hold_and_every_knock_counts(self):
        cases = [  # what lies beside the program under the sound's name, silent or not checked
            ("no file: silence", None, True),
            ("zero-byte file: silence", b"", True),
            ("text file: silence", TEXT, True),
            ("MP3 cut inside its first frame: silence", GOOD[:120], True),
            ("WAV cut inside its header: silence", b"RIFF\x24\x10\x00\x00WAVEfmt ", True),
            # The cut file still holds the knock's first frames: Wine's decoder plays them
            # in some runs and nothing in others, so only the rest is checked.
            ("MP3 cut after 1000 bytes: counts, no message", GOOD[:1000], False),
        ]
        for name, sound, silent in cases:
            with self.subTest(name):
                program, window = self.start(self.install(sound))
                try:
                    peak = self.knocks_heard(window, 3, 3)
                    if silent:
                        self.assertLess(peak, SILENCE_PEAK)
                    self.assert_no_message_and_clean_exit(program, window)
                finally:
                    program.kill()
                    self.bench.wait_until(lambda: not self.bench.windows(),
                                          what="the window to go")

    def test_file_taken_away_is_silence_and_sound_returns_when_a_good_file_is_back(self):
        exe = self.install(GOOD)
        sound = exe.parent / benchmod.SOUND.name
        program, window = self.start(exe)
        steps = [  # what is done to the file before two knocks, heard or not
            ("good file", lambda: None, True),
            ("deleted", sound.unlink, False),
            ("put back", lambda: shutil.copy2(benchmod.SOUND, sound), True),
            ("replaced by a text file", lambda: sound.write_bytes(TEXT), False),
            ("a good file again", lambda: sound.write_bytes(GOOD), True),
        ]
        count = 0
        for name, change, heard in steps:
            with self.subTest(name):
                time.sleep(0.5)  # the last knock's sound has been captured
                change()
                count += 2
                peak = self.knocks_heard(window, 2, count, heard=heard)
                if heard:
                    self.assertGreater(peak, SOUND_PEAK, "the knock is heard")
                else:
                    self.assertLess(peak, SILENCE_PEAK, "silence")
        self.assert_no_message_and_clean_exit(program, window)


if __name__ == "__main__":
    unittest.main()

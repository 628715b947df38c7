"""Every way out ends the program as quickly with a sound device that stops returning as
with a working one: "退出" from the menu, Escape, Alt+F4 and the close button, each right
after a knock, once with a working device (the recorder) and once with one whose writes
block for good (a pipe that nobody reads, full). Exit code 0 each time. The times are
compared within this run, way by way, not against a fixed figure. The knock sound is a
long one, so the device is still being written to when each way out is taken, and its
samples alone overfill the pipe however late its reader starts."""
import sys
import time
import unittest
from pathlib import Path

from harness import bench as benchmod
from harness import sound_capture as sc
from harness.clicks import click_fish
from harness.popup_menu import choose_item, open_menu

EXIT = 1  # "退出", the popup's second item
HANGING_READER = Path(__file__).resolve().parent / "harness" / "hanging_reader.py"
# What the hanging device may add to a way out: well above the 250 ms the sound thread is
# given and the noise of a busy machine, far below what waiting on the device would take.
MARGIN = 1.5
# Ends of the process waited for; a way out that waits on the device would pass it.
END_TIMEOUT = 30
# Seconds of the knock sound: its samples (44.1 kHz, 16-bit) are several times a whole
# pipe's 64 KiB, so the writes block even when the reader could not shrink the pipe
# (it can only while the pipe holds less than the page it asks for).
SOUND_SECONDS = 3.0


class TwoDeviceBench(sc.RecorderBench):
    """The recorder, or a device that hangs once its pipe is full, for the programs
    started from then on (each process reads ALSA's configuration as it starts)."""

    def use(self, device):
        self.hung_marker = self.home / "device-hung"
        self.hung_marker.unlink(missing_ok=True)
        if device == "working":
            self._write_alsa_config()
        else:
            reader = f"|exec {sys.executable} {HANGING_READER} {self.hung_marker}"
            (self.home / ".asoundrc").write_text(benchmod.alsa_file_device("hanging", reader))

    def wait_knock_played(self, device, heard_before):
        if device == "working":
            self.wait_onsets(heard_before + 1, timeout=10, what="the knock")
        else:
            self.wait_until(self.hung_marker.exists, timeout=10,
                            what="the device to stop returning")


class WaysOut(sc.RecorderProgramCase):
    bench_class = TwoDeviceBench

    def way_out(self, name, window):
        """Takes the way out; returns the monotonic time it was taken."""
        if name == "退出":
            return choose_item(self.bench, open_menu(self.bench, window), EXIT)
        if name == "close button":
            taken = time.monotonic()
            self.bench.click(window["rect"][2] - 13, window["rect"][1] + 11)
            return taken
        self.focus(window)
        taken = time.monotonic()
        self.bench.key({"Escape": "Escape", "Alt+F4": "alt+F4"}[name])
        return taken

    def time_way_out(self, name, device, exe):
        self.bench.use(device)
        program, window = self.start(exe)
        heard = len(self.bench.onsets())
        click_fish(self.bench, window)
        self.bench.wait_knock_played(device, heard)
        taken = self.way_out(name, window)
        code = program.wait(timeout=END_TIMEOUT)
        took = time.monotonic() - taken
        self.assertEqual(code, 0, f"{name} with the {device} device")
        return took

    def install_long_sound(self):
        folder = self.folder("WaysOut")
        exe = self.bench.install(folder, with_sound=False)
        wav = sc.tone_wav(self.temp_folder() / "long.wav", seconds=SOUND_SECONDS)
        sc.mp3(wav, folder / benchmod.SOUND.name)
        return exe

    def test_each_way_out_is_as_quick_with_a_hanging_device(self):
        exe = self.install_long_sound()
        figures = []
        for name in ("退出", "Escape", "Alt+F4", "close button"):
            with self.subTest(name):
                working = self.time_way_out(name, "working", exe)
                hanging = self.time_way_out(name, "hanging", exe)
                figures.append(f"{name}: {working * 1000:.0f} ms working, "
                               f"{hanging * 1000:.0f} ms hanging")
                self.assertLess(hanging, working + MARGIN,
                                f"{name} waits on the hanging device")
        print("\nways out, from the action to the end of the process: " + "; ".join(figures))


if __name__ == "__main__":
    unittest.main()

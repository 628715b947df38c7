"""The sound heard as the file has it, checked by the continuity of the whole play
(harness/continuity.py): a quiet lead at -45 dBFS is heard before the sweep that follows it;
a 16 kbit/s MP3, whose bit reservoir reaches far back, heard whole across the hand-over from
the kept start; a click after digital silence is heard at once; a 2 s MP3 with 4 KB or
1 MiB of random bytes in its middle plays on past them, without a crack where it resumes;
WAV files of every layout (samples of size 0, as some recorders leave them, or past the
end; the format after the samples) are heard whole through the program's own decoder, with
memory flat, and such samples end at a chunk after them."""
import struct
import subprocess
import sys
import unittest

from harness import continuity as cont
from harness import sound_capture as sc
from harness.reliability_helpers import knock, linux_figures

RATE = cont.RATE


def report(name, result):
    print(f"{name}: {result}", file=sys.stderr)


def mono_wav(path, samples, spelling):
    """A 16-bit mono WAV of `samples`, its format spelt "plain" or as the extensible form
    with a speaker mask ("extensible centre", "extensible front left")."""
    mask = {"plain": None, "extensible centre": 0x4, "extensible front left": 0x1}[spelling]
    if mask is None:
        fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    else:
        fmt = struct.pack("<HHIIHHHHIH", 0xFFFE, 1, RATE, RATE * 2, 2, 16, 22, 16, mask, 1)
        fmt += bytes.fromhex("000000001000800000aa00389b71")
    data = samples.tobytes()
    chunks = (b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" +
              struct.pack("<I", len(data)) + data)
    path.write_bytes(b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks)
    return path


# What a writer puts after the samples (ffmpeg's encoder name), bytes that are loud as samples.
INFO_CHUNK = b"LIST" + struct.pack("<I", 26) + b"INFOISFT" + struct.pack("<I", 14) + b"Lavf58.76.100\0"


def random_bytes(n, seed=2024):
    """Random bytes, as a damaged stretch holds."""
    out = bytearray(n)
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        out[i] = seed >> 16 & 0xFF
    return bytes(out)


def wav_layout(source_wav, path, layout):
    """The WAV's samples in another layout: "data size 0", "data past the end" or
    "fmt after data"; "…, LIST after": a LIST chunk after the samples."""
    with open(source_wav, "rb") as f:
        data = f.read()
    fmt = struct.pack("<HHIIHH", 1, 2, RATE, RATE * 4, 4, 16)
    samples = data[data.index(b"data") + 8:]
    fmt_chunk = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    size = layout.removesuffix(", LIST after")
    declared = {"data size 0": 0, "data past the end": 0xFFFFFFF0}.get(size, len(samples))
    data_chunk = b"data" + struct.pack("<I", declared) + samples
    if layout.endswith(", LIST after"):
        data_chunk += INFO_CHUNK
    chunks = data_chunk + fmt_chunk if layout == "fmt after data" else fmt_chunk + data_chunk
    path.write_bytes(b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks)
    return path


class AsTheFileHasIt(cont.ContinuityCase):
    def play_once(self, sound, samples, seconds):
        program, window = self.start_playing(sound)
        try:
            from_byte = cont.capture_bytes(self.bench)
            knock(self.bench, window)
            return cont.wait_play(self.bench, from_byte, samples, timeout=seconds + 15)
        finally:
            self.stop_program(program)

    def assert_heard_whole_at_every_knock(self, sound, samples, seconds, name):
        """The first knock after start and a later one, each play heard as `samples`."""
        program, window = self.start_playing(sound)
        try:
            for knock_name in ("first knock", "later knock"):
                result = self.knock_and_check(window, samples, seconds)
                report(f"{name}, {knock_name}", result)
                self.assertTrue(result.continuous, f"{knock_name}: {result}")
        finally:
            self.stop_program(program)

    def test_a_quiet_lead_is_heard_before_the_sweep(self):
        folder = self.temp_folder()
        tone = folder / "tone.wav"
        subprocess.run(["sox", "-D", "-n", "-r", str(RATE), "-c", "2", "-b", "16", str(tone),
                        "synth", "0.5", "sine", "440", "vol", "-45dB"], check=True,
                       capture_output=True)
        sweep = cont.sweep_wav(folder / "sweep.wav", 1.5)
        sound = cont.concatenated_wav(folder / "lead.wav", tone, sweep)
        samples = cont.read_wav(sound)
        capture = self.play_once(sound, samples, 2.0)
        # Lined up on the sweep, then checked from the file's first audible sample: the
        # tone's.
        offset = cont.find_head(capture, samples, start=RATE // 2)
        result = cont.check(capture, samples, offset=offset)
        report("quiet lead", result)
        self.assertTrue(result.continuous, str(result))

    def test_an_mp3_after_3_s_of_silence_is_heard_whole_at_every_knock(self):
        # Each knock's stream goes past the silence and the start by the MP3's frames, with
        # a fresh codec, not by decoding them again: the hand-over is sample-exact all the same.
        folder = self.temp_folder()
        silence = folder / "silence.wav"
        subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", str(silence),
                        "trim", "0", "3"], check=True, capture_output=True)
        wav = cont.concatenated_wav(folder / "lead.wav", silence,
                                    cont.sweep_wav(folder / "sweep.wav", 2.0))
        self.assert_heard_whole_at_every_knock(cont.mp3_of(wav, folder / "lead.mp3"),
                                               cont.read_wav(wav), 2.0, "3 s of silence, then MP3")

    def test_a_low_bitrate_mp3_is_heard_whole_across_the_hand_over(self):
        # Free format at 16 kbit/s, 48 kHz: a frame's main data begins up to 36 frames before
        # it, so the stream past the kept start decodes from that far back. Heard against the
        # file decoded straight through, at every knock.
        folder = self.temp_folder()
        wav = cont.sweep_wav(folder / "sweep.wav", 3.0)
        sound = folder / "low.mp3"
        subprocess.run(["lame", "--quiet", "--freeformat", "-b", "16", "--resample", "48",
                        str(wav), str(sound)], check=True, capture_output=True)
        self.assert_heard_whole_at_every_knock(sound, cont.decoded(self.bench, sound), 3.0,
                                               "16 kbit/s free format")

    def test_a_click_after_digital_silence_is_heard_at_once(self):
        folder = self.temp_folder()
        silence = folder / "silence.wav"
        subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", str(silence),
                        "trim", "0", "0.5"], check=True, capture_output=True)
        click = cont.sweep_wav(folder / "click.wav", 0.03, volume=0.9)
        sound = cont.concatenated_wav(folder / "click-after-silence.wav", silence, click)
        samples = cont.read_wav(sound)
        capture = self.play_once(sound, samples, 1.0)
        result = cont.check(capture, samples)
        report("click after silence", result)
        self.assertTrue(result.continuous, str(result))
        # The silence is not played: the click comes within a fraction of it of the
        # capture's start (what the device writes before the sound, at most).
        heard_at = result.offset + cont.first_audible(samples)
        self.assertLess(heard_at, RATE // 4, f"the click {heard_at} frames into the play")

    def test_an_mp3_with_a_damaged_middle_plays_on_past_it(self):
        folder = self.temp_folder()
        wav = cont.sweep_wav(folder / "sweep.wav", 2.0)
        samples = cont.read_wav(wav)
        clean = cont.mp3_of(wav, folder / "sweep.mp3").read_bytes()
        middle = len(clean) // 2
        cases = [  # name, the file
            # About 0.17 s of sound at 192 kbit/s from 1.0 s.
            ("4 KB of random bytes over its middle",
             clean[:middle] + random_bytes(4096) + clean[middle + 4096:]),
            # Searched past a piece at a time, between the device's events.
            ("1 MiB of random bytes in its middle",
             clean[:middle] + random_bytes(1 << 20) + clean[middle:]),
        ]
        for name, data in cases:
            with self.subTest(name):
                sound = folder / "damaged.mp3"
                sound.write_bytes(data)
                capture = self.play_once(sound, samples, 2.0)
                before = cont.check(capture, samples)
                # What follows 1.4 s is heard at an offset of its own.
                after_at = int(1.4 * RATE)
                offset = cont.find_head(capture, samples, start=after_at)
                after = cont.check(capture, samples, offset=offset, start=after_at)
                loudest = max(map(abs, capture))
                report(f"{name}, before the damage", before)
                report(f"{name}, after it", after)
                report(f"{name}, loudest sample", loudest)
                self.assertTrue(after.continuous, f"the rest: {after}")
                # Whole frames skipped: the rest is heard earlier by a whole number of them.
                self.assertEqual((after.offset - before.offset) % 1152, 0,
                                 f"moved by {after.offset - before.offset} frames")
                # Where playing resumes nothing is louder than the sweep itself (half scale).
                self.assertLess(loudest, 32767 * 0.6, f"a crack at {loudest}")
                heard = (before.first_bad_at or 2.0) + (2.0 - after_at / RATE)
                self.assertGreaterEqual(heard, 1.5, f"heard {heard:.2f} s: {before}")

    def test_samples_of_unknown_size_end_at_the_chunk_after_them(self):
        folder = self.temp_folder()
        wav = cont.sweep_wav(folder / "sweep.wav", 1.5)
        samples = cont.read_wav(wav)
        for layout in ("data size 0, LIST after", "data past the end, LIST after"):
            with self.subTest(layout):
                program, window = self.start_playing(wav_layout(wav, folder / "w.wav", layout))
                try:
                    from_byte = cont.capture_bytes(self.bench)
                    knock(self.bench, window)
                    played = cont.wait_play(self.bench, from_byte, samples, timeout=15)
                    # What follows the sound is in once the device has closed after it.
                    capture = cont.capture_once_closed(self.bench, from_byte,
                                                       from_byte + 2 * len(played))
                finally:
                    self.stop_program(program)
                result = cont.check(capture, samples)
                report(layout, result)
                self.assertTrue(result.continuous, str(result))
                after = capture[(result.offset + cont.frames(samples)) * cont.CHANNELS:]
                loudest = max(map(abs, after), default=0)
                report(f"{layout}, after the sound", f"{cont.frames(after)} frames, loudest {loudest}")
                self.assertLess(loudest, cont.AUDIBLE, "nothing heard after the samples")

    def test_a_mono_file_is_heard_at_one_level_however_its_header_spells_mono(self):
        folder = self.temp_folder()
        stereo = cont.read_wav(cont.sweep_wav(folder / "sweep.wav", 1.5))
        left = stereo[0::2]
        # As the device plays mono: the same samples on both sides.
        samples = cont.read_wav(mono_wav(folder / "mono.wav", left, "plain"))
        levels = {}
        for spelling in ("plain", "extensible centre", "extensible front left"):
            with self.subTest(spelling):
                sound = mono_wav(folder / f"{spelling}.wav", left, spelling)
                result = cont.check(self.play_once(sound, samples, 1.5), samples)
                report(f"mono, {spelling}", result)
                self.assertTrue(result.continuous, str(result))
                levels[spelling] = result.gain_db
        spread = max(levels.values()) - min(levels.values())
        self.assertLessEqual(spread, 0.5, f"levels in dB: {levels}")

    def test_every_wav_layout_is_heard_whole_with_memory_flat(self):
        folder = self.temp_folder()
        wav = cont.sweep_wav(folder / "sweep.wav", 2.0)
        samples = cont.read_wav(wav)
        for layout in ("data size 0", "data past the end", "fmt after data"):
            with self.subTest(layout):
                sound = wav_layout(wav, folder / f"{layout}.wav", layout)
                program, window = self.start_playing(sound)
                try:
                    before = linux_figures(program.popen.pid)["rss"]
                    # Memory over more than one knock, on the layout that went elsewhere.
                    knocks = ("first knock", "later knock") if layout == "data size 0" else (
                        "first knock",)
                    for knock_name in knocks:
                        result = self.knock_and_check(window, samples, 2.0)
                        report(f"{layout}, {knock_name}", result)
                        self.assertTrue(result.continuous, f"{knock_name}: {result}")
                    self.assertFalse(sc.uses_multimedia_graph(program.popen.pid),
                                     "played by the program's own decoder")
                    grown = linux_figures(program.popen.pid)["rss"] - before
                    self.assertLessEqual(grown, 4 << 20, f"resident memory grew by {grown} bytes")
                finally:
                    self.stop_program(program)


if __name__ == "__main__":
    unittest.main()

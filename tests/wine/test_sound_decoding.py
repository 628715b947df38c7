"""The program's sound decoder on real files, made by lame and sox in the test's setup and
decoded by the system's codecs under Wine (tests/win/sound_decode_probe.cpp):

- every MP3 kind decodes to frames × samples per frame − the LAME delay − its padding
  (within one frame), lined up with the source sample for sample;
- every WAVE kind (8 to 32-bit PCM, float, extensible, six channels, µ-law, A-law, IMA and
  MS ADPCM), a free-format MP3 and a one-frame MP3 decode to the source's length and match
  it (correlation of the samples), and MPEG layer II decodes to its frames;
- what no codec reads has no stream; the file is read through a handle that keeps writers
  out but lets it be deleted, and decodes to its end as it was opened;
- the program itself plays such files as they are: an 8-bit WAV, a float WAV and an IMA
  ADPCM WAV heard at their level, for their length, not clipped."""
import json
import math
import shutil
import struct
import subprocess
import unittest
from array import array
from pathlib import Path

from harness import bench as benchmod
from harness.program_case import ProgramCase
from harness.reliability_helpers import CaptureProgramCase, audio_mark, capture_files, knock

DECODE_PROBE = benchmod.WIN_DIR / "sound_decode_probe.exe"
SECONDS = 1.5
# Matching: the samples' normalised correlation with the source at no offset. MP3 at 8 kbit/s
# keeps little of a sweep; the WAVE codecs keep nearly all.
MP3_MATCH, CODEC_MATCH, EXACT_MATCH = 0.6, 0.97, 0.999

# ----- sources

def sweep(rate, seconds=SECONDS, channels=1):
    """A frequency sweep (rising on the left, falling on the right) at half scale: every
    offset of a sample or more shows in its correlation."""
    n = int(rate * seconds)
    top = min(0.4 * rate, 7000.0)
    frames = []
    phase = [0.0, 0.0]
    for i in range(n):
        t = i / n
        for side, freq in enumerate((150 + (top - 150) * t, top - (top - 150) * t)):
            phase[side] += 2 * math.pi * freq / rate
        sides = [math.sin(p) * 0.5 for p in phase]
        frames.append(sides[:channels] + [0.0] * max(0, channels - 2))
    return frames


def wav_bytes(frames, rate, kind="s16", extensible=False, channel_mask=0):
    """A WAVE file of float frames (-1..1) in one of our sample kinds."""
    channels = len(frames[0])
    bits, tag = {"u8": (8, 1), "s16": (16, 1), "s24": (24, 1), "s32": (32, 1),
                 "f32": (32, 3), "f64": (64, 3)}[kind]
    width = bits // 8
    data = bytearray()
    for frame in frames:
        for v in frame:
            if kind == "u8":
                data += struct.pack("<B", max(0, min(255, round(v * 127 + 128))))
            elif kind == "f32":
                data += struct.pack("<f", v)
            elif kind == "f64":
                data += struct.pack("<d", v)
            else:
                full = (1 << (bits - 1)) - 1
                data += int(round(v * full)).to_bytes(width, "little", signed=True)
    block = channels * width
    fmt = struct.pack("<HHIIHH", 0xFFFE if extensible else tag, channels, rate, rate * block,
                      block, bits)
    if extensible:
        guid_tail = bytes.fromhex("000000001000800000aa00389b71")
        fmt += struct.pack("<HHIH", 22, bits, channel_mask, tag) + guid_tail
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    chunks += b"data" + struct.pack("<I", len(data)) + bytes(data)
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def samples16(frames):
    return [int(round(v * 32767)) for frame in frames for v in frame]


def raw16(path):
    data = array("h")
    data.frombytes(Path(path).read_bytes())
    return data


def correlation(a, b):
    n = min(len(a), len(b))
    if n == 0:
        return 0.0
    ab = sum(x * y for x, y in zip(a[:n], b[:n]))
    aa = sum(x * x for x in a[:n])
    bb = sum(y * y for y in b[:n])
    return ab / math.sqrt(aa * bb) if aa and bb else 0.0


# ----- MPEG frames, read here on their own

MPEG1_L2 = [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384]
MPEG1_L3 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
MPEG2_L3 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]


def mpeg_frames(data):
    """(audio frames, samples per frame, LAME delay, LAME padding) of a layer III (or MPEG-1
    layer II) file without trailing tags: the frames walked from the first header after any
    ID3v2 tag."""
    at = 0
    if data[:3] == b"ID3":
        size = 0
        for b in data[6:10]:
            size = size << 7 | b
        at = 10 + size + (10 if data[5] & 0x10 else 0)
    frames, spf, delay, padding, first = 0, 0, 0, 0, True
    while at + 4 <= len(data) and data[at] == 0xFF and data[at + 1] & 0xE0 == 0xE0:
        version = (data[at + 1] >> 3) & 3  # 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        rate = [44100, 48000, 32000][(data[at + 2] >> 2) & 3] // {3: 1, 2: 2, 0: 4}[version]
        layer2 = (data[at + 1] >> 1) & 3 == 2
        kbps = (MPEG1_L2 if layer2 else MPEG1_L3 if version == 3 else MPEG2_L3)[data[at + 2] >> 4]
        spf = 1152 if version == 3 else 576
        size = spf // 8 * kbps * 1000 // rate + ((data[at + 2] >> 1) & 1)
        mono = (data[at + 3] >> 6) == 3
        side = (17 if mono else 32) if version == 3 else (9 if mono else 17)
        side += 0 if data[at + 1] & 1 else 2  # a CRC
        tag = data[at + 4 + side:at + 8 + side]
        if first and tag in (b"Xing", b"Info"):
            lame = data.find(b"LAME", at, at + size)
            if lame > 0:
                delay = (data[lame + 21] << 4) | (data[lame + 22] >> 4)
                padding = ((data[lame + 22] & 0x0F) << 8) | data[lame + 23]
        else:
            frames += 1
        first = False
        at += size
    return frames, spf, delay, padding


class SoundDecoding(ProgramCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.dir = cls.bench.drive_c() / "Sound decoding"
        shutil.rmtree(cls.dir, ignore_errors=True)
        cls.dir.mkdir(parents=True)
        cls.sources = {}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)
        super().tearDownClass()

    # ----- files
    def source(self, rate, channels):
        """The sweep as a 16-bit WAV (for lame and sox), once per rate and channel count."""
        key = (rate, channels)
        if key not in self.sources:
            frames = sweep(rate, channels=channels)
            path = self.dir / f"source-{rate}-{channels}.wav"
            path.write_bytes(wav_bytes(frames, rate))
            self.sources[key] = (path, samples16(frames), len(frames))
        return self.sources[key]

    def lame(self, name, rate, channels, *args):
        wav = self.source(rate, channels)[0]
        path = self.dir / name
        subprocess.run(["lame", "--quiet", "--resample", str(rate / 1000), *args, str(wav),
                        str(path)], check=True, capture_output=True)
        return path

    def sox(self, name, wav, *args):
        path = self.dir / name
        subprocess.run(["sox", str(wav), *args, str(path)], check=True, capture_output=True)
        return path

    def decode(self, path):
        """The probe's report on a file, with its samples."""
        raw = self.dir / (Path(path).name + ".raw")
        raw.unlink(missing_ok=True)
        windows = lambda p: "C:\\" + self.dir.name + "\\" + Path(p).name
        result = self.bench.wine(DECODE_PROBE, windows(path), windows(raw), timeout=60)
        lines = result.stdout.decode("utf-8", "replace").strip().splitlines()
        self.assertTrue(lines, f"the probe printed nothing: {result.stderr[-400:]!r}")
        report = json.loads(lines[-1])
        report["samples"] = raw16(raw) if raw.exists() else array("h")
        return report

    # ----- the tests
    def test_every_mp3_kind_decodes_to_its_frames_less_the_delay_and_padding(self):
        id3v2_footer = (b"ID3\x04\x00\x10" + bytes([0, 0, 0, 21]) +
                        b"TIT2\x00\x00\x00\x0b\x00\x00\x03\xe6\x9c\xa8\xe9\xb1\xbc knock" +
                        b"3DI\x04\x00\x10" + bytes([0, 0, 0, 21]))
        ape_items = struct.pack("<II", 5, 0) + b"Title\x00knock"
        ape_footer = lambda flags: (b"APETAGEX" + struct.pack("<IIII", 2000, len(ape_items) + 32, 1,
                                                               flags) + bytes(8))
        ape = ape_footer(0xA0000000) + ape_items + ape_footer(0x80000000)
        id3v1 = b"TAG" + "木鱼".encode("utf-8").ljust(30, b" ") + bytes(95)
        cases = [  # name, rate, channels, lame's arguments, (before, after) the frames
            ("CBR 32 kbit/s stereo", 44100, 2, ["-b", "32"], None),
            ("CBR 64 kbit/s mono", 44100, 1, ["-b", "64"], None),
            ("CBR 128 kbit/s stereo", 44100, 2, ["-b", "128"], None),
            ("CBR 160 kbit/s stereo with CRC", 44100, 2, ["-b", "160", "-p"], None),
            ("CBR 320 kbit/s stereo 48 kHz", 48000, 2, ["-b", "320"], None),
            ("VBR V0 stereo", 44100, 2, ["-V", "0"], None),
            ("VBR V5 mono", 44100, 1, ["-V", "5"], None),
            ("VBR V9 stereo", 44100, 2, ["-V", "9"], None),
            ("ABR 96 kbit/s stereo 32 kHz", 32000, 2, ["--abr", "96"], None),
            ("MPEG-2 22.05 kHz mono 32 kbit/s", 22050, 1, ["-b", "32"], None),
            ("MPEG-2 24 kHz stereo V4", 24000, 2, ["-V", "4"], None),
            ("MPEG-2 16 kHz mono 8 kbit/s", 16000, 1, ["-b", "8"], None),
            ("MPEG-2.5 8 kHz mono 8 kbit/s", 8000, 1, ["-b", "8"], None),
            ("MPEG-2.5 11.025 kHz stereo 16 kbit/s", 11025, 2, ["-b", "16"], None),
            ("MPEG-2.5 12 kHz mono V6", 12000, 1, ["-V", "6"], None),
            ("no Xing frame, CBR", 44100, 2, ["-t", "-b", "128"], None),
            ("no Xing frame, VBR", 22050, 1, ["-t", "-V", "2"], None),
            ("ID3v2 with a footer, APE and ID3v1", 44100, 2, ["-V", "2"], (id3v2_footer, ape + id3v1)),
            ("ID3v2 by lame, ID3v1", 48000, 1, ["-b", "96", "--add-id3v2", "--tt", "木鱼"], None),
        ]
        for n, (name, rate, channels, args, tags) in enumerate(cases):
            with self.subTest(name):
                path = self.lame(f"kind-{n}.mp3", rate, channels, *args)
                data = path.read_bytes()
                if b"TAG" == data[-128:-125]:
                    data = data[:-128]  # lame's own ID3v1: not a frame
                frames, spf, delay, padding = mpeg_frames(data)
                if tags:
                    path.write_bytes(tags[0] + data + tags[1])
                expected = frames * spf - delay - padding
                report = self.decode(path)
                self.assertTrue(report["stream"], name)
                self.assertEqual((report["rate"], report["channels"]), (rate, channels), name)
                self.assertLess(abs(report["frames"] - expected), spf,
                                f"{name}: {report['frames']} frames, {expected} expected")
                _, source, length = self.source(rate, channels)
                if delay:  # with the LAME delay known the samples line up with the source's
                    self.assertEqual(report["frames"], length, f"{name}: the source's length")
                    self.assertGreater(correlation(report["samples"], source), MP3_MATCH, name)

    def test_every_wave_kind_and_the_odd_mp3s_match_their_source(self):
        rate = 44100
        stereo_wav, stereo, frames = self.source(rate, 2)
        mono_wav, mono, _ = self.source(rate, 1)
        six = sweep(rate, channels=6)  # the sweep on FL and FR, the other four silent
        pcm_cases = [  # name, file bytes, channels out, the source's samples
            ("PCM 8-bit mono (unsigned)", wav_bytes(sweep(rate), rate, "u8"), 1, mono),
            ("PCM 16-bit stereo", stereo_wav.read_bytes(), 2, stereo),
            ("PCM 24-bit stereo", wav_bytes(sweep(rate, channels=2), rate, "s24"), 2, stereo),
            ("PCM 32-bit mono", wav_bytes(sweep(rate), rate, "s32"), 1, mono),
            ("float 32-bit stereo", wav_bytes(sweep(rate, channels=2), rate, "f32"), 2, stereo),
            ("float 64-bit mono", wav_bytes(sweep(rate), rate, "f64"), 1, mono),
            ("extensible 24-bit stereo", wav_bytes(sweep(rate, channels=2), rate, "s24",
                                                   extensible=True, channel_mask=3), 2, stereo),
            ("six channels, mixed down", wav_bytes(six, rate, "s16", extensible=True,
                                                   channel_mask=0x3F), 2, stereo),
        ]
        for n, (name, data, channels, source) in enumerate(pcm_cases):
            with self.subTest(name):
                path = self.dir / f"pcm-{n}.wav"
                path.write_bytes(data)
                report = self.decode(path)
                self.assertTrue(report["stream"], name)
                self.assertEqual((report["rate"], report["channels"], report["frames"]),
                                 (rate, channels, frames), name)
                self.assertGreater(correlation(report["samples"], source), EXACT_MATCH, name)

        codec_cases = [  # name, sox's arguments, source wav
            ("µ-law mono", ["-e", "u-law"], mono_wav),
            ("A-law stereo", ["-e", "a-law"], stereo_wav),
            ("IMA ADPCM mono", ["-e", "ima-adpcm"], mono_wav),
            ("IMA ADPCM stereo", ["-e", "ima-adpcm"], stereo_wav),
            ("MS ADPCM stereo", ["-e", "ms-adpcm"], stereo_wav),
        ]
        for n, (name, args, wav) in enumerate(codec_cases):
            with self.subTest(name):
                path = self.sox(f"codec-{n}.wav", wav, *args)
                reference = raw16(self.sox(f"codec-{n}.s16", path, "-t", "raw", "-e", "signed",
                                           "-b", "16"))
                report = self.decode(path)
                channels = 2 if wav == stereo_wav else 1
                self.assertTrue(report["stream"], name)
                self.assertEqual((report["rate"], report["channels"], report["frames"]),
                                 (rate, channels, frames), name)
                self.assertGreater(correlation(report["samples"], reference), CODEC_MATCH,
                                   f"{name}: against sox's decoding")
                self.assertGreater(correlation(report["samples"], stereo if channels == 2 else mono),
                                   CODEC_MATCH, f"{name}: against the source")

        with self.subTest("free-format MP3"):
            path = self.lame("free.mp3", rate, 2, "--freeformat", "-b", "200")
            self.assertEqual(path.read_bytes()[2] >> 4, 0, "lame wrote a free-format stream")
            report = self.decode(path)
            self.assertTrue(report["stream"])
            self.assertEqual(report["frames"], frames)
            self.assertGreater(correlation(report["samples"], stereo), MP3_MATCH)

        with self.subTest("MPEG-1 layer II"):
            path = self.sox("layer2.mp2", stereo_wav, "-C", "192")
            self.assertEqual((path.read_bytes()[1] >> 1) & 3, 2, "sox wrote layer II")
            count, spf, _, _ = mpeg_frames(path.read_bytes())
            report = self.decode(path)
            self.assertTrue(report["stream"])
            self.assertEqual((report["rate"], report["channels"]), (rate, 2))
            self.assertLess(abs(report["frames"] - count * spf), spf)

        with self.subTest("a one-frame MP3"):
            whole = self.lame("bare.mp3", rate, 1, "-t", "-b", "128").read_bytes()
            first = 144 * 128000 // rate + ((whole[2] >> 1) & 1)
            path = self.dir / "one-frame.mp3"
            path.write_bytes(whole[:first])
            report = self.decode(path)
            self.assertTrue(report["stream"])
            self.assertEqual(report["frames"], 1152, "the frame whole")

    def test_what_no_codec_reads_has_no_stream(self):
        mono_wav = self.source(44100, 1)[0]
        cases = [
            ("OGG", self.sox("sound.ogg", mono_wav)),
            ("FLAC", self.sox("sound.flac", mono_wav)),
            ("random bytes", None),
        ]
        for name, path in cases:
            with self.subTest(name):
                if path is None:
                    path = self.dir / "random.mp3"
                    path.write_bytes(bytes((i * 7919 + 13) % 251 for i in range(20000)))
                report = self.decode(path)
                self.assertTrue(report["stamp"], "the file was opened")
                self.assertEqual(report["size"], path.stat().st_size)
                self.assertFalse(report["stream"], name)
        with self.subTest("no file"):
            report = self.decode(self.dir / "missing.mp3")
            self.assertFalse(report["stamp"])
            self.assertFalse(report["stream"])

    def test_writers_are_kept_out_while_the_file_is_read_and_it_decodes_as_it_was_opened(self):
        rate = 44100
        path = self.lame("playing.mp3", rate, 2, "-b", "128")
        raw = self.dir / "playing.raw"
        result = self.bench.wine(DECODE_PROBE, "C:\\" + self.dir.name + "\\playing.mp3",
                                 "C:\\" + self.dir.name + "\\playing.raw", "contend", timeout=60)
        report = json.loads(result.stdout.decode("utf-8", "replace").strip().splitlines()[-1])
        self.assertEqual(report["writer_kept_out"], 1, "no writer while it is read")
        self.assertEqual(report["deleted"], 1, "its deletion (or a rename) is not kept out")
        self.assertFalse(path.exists())
        self.assertEqual(report["frames"], self.source(rate, 2)[2],
                         "the file as it was opened decodes to its end")
        self.assertGreater(correlation(raw16(raw), self.source(rate, 2)[1]), MP3_MATCH)


def tone(rate, seconds, level, channels=1):
    n = int(rate * seconds)
    return [[level * math.sin(2 * math.pi * 440 * i / rate)] * channels for i in range(n)]


class HeardThroughTheProgram(CaptureProgramCase):
    """What the program plays of a file, captured at ALSA's end (48 kHz stereo)."""
    LEVEL, SECONDS = 0.5, 0.4

    def captured_since(self, mark):
        samples = array("h")
        for f in capture_files(self.bench):
            with open(f, "rb") as data:
                offset = mark.get(f.name, 0)
                data.seek(offset - offset % 2)
                samples.frombytes(data.read()[: (f.stat().st_size - offset) // 2 * 2])
        return samples

    def loud_span(self, samples):
        """Seconds from the first to the last sample at a tenth of the tone's level."""
        floor = 32767 * self.LEVEL / 10
        loud = [i for i, v in enumerate(samples) if abs(v) > floor]
        return (loud[-1] - loud[0]) / (benchmod.AUDIO_RATE * benchmod.AUDIO_CHANNELS) if loud else 0

    def test_wave_kinds_heard_at_their_level_for_their_length(self):
        rate = 44100
        folder = self.folder("Heard kinds")
        source = folder / "tone.wav"
        source.write_bytes(wav_bytes(tone(rate, self.SECONDS, self.LEVEL), rate))
        ima = folder / "ima.wav"
        subprocess.run(["sox", str(source), "-e", "ima-adpcm", str(ima)], check=True,
                       capture_output=True)
        cases = [
            ("8-bit unsigned", wav_bytes(tone(rate, self.SECONDS, self.LEVEL), rate, "u8")),
            ("32-bit float stereo", wav_bytes(tone(rate, self.SECONDS, self.LEVEL, 2), rate, "f32")),
            ("IMA ADPCM", ima.read_bytes()),
        ]
        for name, data in cases:
            with self.subTest(name):
                exe = self.bench.install(folder, with_sound=False)
                (folder / benchmod.SOUND.name).write_bytes(data)
                program = self.bench.start(exe)
                window = self.bench.wait_window()
                try:
                    mark = audio_mark(self.bench)
                    knock(self.bench, window)
                    # Until the whole tone is in (the capture runs ahead of real time).
                    self.bench.wait_until(
                        lambda: self.loud_span(self.captured_since(mark)) >= self.SECONDS - 0.02,
                        timeout=15, what=f"{name}: the whole tone")
                    samples = self.captured_since(mark)
                    peak = max(abs(v) for v in samples)
                    clipped = sum(1 for v in samples if abs(v) >= 32000)
                    self.assertLess(abs(peak - 32767 * self.LEVEL), 32767 * 0.1,
                                    f"{name}: heard at its level (peak {peak})")
                    self.assertEqual(clipped, 0, f"{name}: no sample near full scale")
                    self.assertLess(abs(self.loud_span(samples) - self.SECONDS), 0.03,
                                    f"{name}: heard for its length")
                finally:
                    program.kill()
                    self.bench.wait_until(lambda: not self.bench.windows(), what="the window to go")


if __name__ == "__main__":
    unittest.main()

"""Sound heard by the tests through a native recorder: ALSA's default device is a `file`
device whose file is a pipe into build/.../sound_recorder, which appends the samples to the
bench's capture file and logs the CLOCK_MONOTONIC time of every loud onset. (A plain file
output holds back a buffer and is emptied at every opening of the device; the null device
behind it is not paced, so the times are when the samples reach the device, the same for
every player.) time.monotonic() is the same clock, so clicks can be timed against onsets.

Also: fixtures made with sox and lame at test time, the modules a process has mapped, and a
bench without any sound device."""
import array
import os
import subprocess
import time
from pathlib import Path

from . import bench as benchmod
from .program_case import ProgramCase

RECORDER = Path(os.environ.get("SANDALBY_RECORDER", benchmod.ROOT / "build" / "native" / "tests"
                               / "wine" / "recorder" / "sound_recorder"))


class RecorderBench(benchmod.Bench):
    def _write_alsa_config(self):
        self.onset_log = self.home / "onsets.log"
        self.onset_log.touch()
        if not RECORDER.exists():
            raise benchmod.BenchError(f"{RECORDER} is missing: build the native tree")
        recorder = (f"|{RECORDER} {self.audio_file} {self.onset_log} "
                    f"{benchmod.AUDIO_CHANNELS} {benchmod.AUDIO_RATE}")
        (self.home / ".asoundrc").write_text(
            benchmod.alsa_file_device("sandalby_recorder", recorder))

    def onsets(self):
        """The monotonic times of the loud onsets heard so far."""
        return [float(line.split()[0]) for line in self.onset_log.read_text().splitlines()
                if line.strip() and not line.startswith("#")]

    def pipe_sizes(self):
        """The size of each recorder's pipe once it was shrunk (one recorder per opening
        of the device)."""
        return [int(line.split()[2]) for line in self.onset_log.read_text().splitlines()
                if line.startswith("# pipe ")]

    def closings(self):
        """The capture's size at each closing of the device so far."""
        return [int(line.split()[2]) for line in self.onset_log.read_text().splitlines()
                if line.startswith("# closed ")]

    def wait_onsets(self, count, timeout=10, what="onsets"):
        """The onsets once there are at least `count` of them."""
        return self.wait_until(lambda: (o := self.onsets()) and len(o) >= count and o,
                               timeout=timeout, what=f"{count} {what}")


class NoDeviceBench(benchmod.Bench):
    """ALSA's default device names a card that does not exist: no sound device at all."""

    def _write_alsa_config(self):
        (self.home / ".asoundrc").write_text('pcm.!default { type hw card 97 }\n'
                                             'ctl.!default { type hw card 97 }\n')


class RecorderProgramCase(ProgramCase):
    bench_class = RecorderBench


def mapped_modules(linux_pid):
    """Lower-case file names of what the Linux process behind a Windows program maps."""
    names = set()
    for line in Path(f"/proc/{linux_pid}/maps").read_text(errors="replace").splitlines():
        parts = line.split(maxsplit=5)
        if len(parts) == 6:
            names.add(Path(parts[5]).name.lower())
    return names


def uses_multimedia_graph(linux_pid):
    """Whether the process loaded Wine's GStreamer graph (the command-string player's)."""
    return "winegstreamer.dll" in mapped_modules(linux_pid) or any(
        n.startswith("libgst") for n in mapped_modules(linux_pid))


# ----- fixtures

def tone_wav(path, seconds=0.3, rate=44100, channels=1, frequency=700, volume=0.8,
             lead_silence=0.0, extra=()):
    """A decaying tone (a knock-like strike) as 16-bit WAV, made with sox."""
    args = ["sox", "-D", "-n", "-r", str(rate), "-c", str(channels), "-b", "16", str(path),
            "synth", str(seconds), "sine", str(frequency), "fade", "q", "0.002",
            str(seconds), str(seconds * 0.8), "vol", str(volume)]
    if lead_silence:
        args += ["pad", str(lead_silence), "0"]
    subprocess.run(args + list(extra), check=True, capture_output=True)
    return path


def mp3(wav, path, id3=False, xing=True, bitrate=128):
    """The WAV encoded by lame: with or without an ID3v2 tag and the Xing/Info frame."""
    args = ["lame", "--quiet", "-b", str(bitrate)]
    if not xing:
        args.append("-t")
    if id3:
        args += ["--id3v2-only", "--tt", "木鱼 knock", "--ta", "Sandalby tests"]
    subprocess.run(args + [str(wav), str(path)], check=True, capture_output=True)
    return path


def marker_file(path, folder, seconds=3.0, marker_seconds=0.06):
    """A long sound: a loud marker strike at its start, then a hum below the onset level
    for the rest, so each onset heard is the file's start."""
    marker = tone_wav(folder / "marker.wav", seconds=marker_seconds, frequency=1000, volume=0.9)
    hum = tone_wav(folder / "hum.wav", seconds=seconds, frequency=300, volume=0.015)
    subprocess.run(["sox", str(marker), str(hum), str(path)], check=True, capture_output=True)
    return path


def click_times(bench, x, y, times=1, gap_ms=100):
    """Clicks at (x, y); returns the monotonic time just before the first click."""
    bench.move(x, y)
    start = time.monotonic()
    if times == 1:
        bench.xdotool("click", 1)
    else:
        bench.xdotool("click", "--repeat", times, "--delay", gap_ms, 1)
    return start


def steady_tone_wav(path, seconds, rate=44100, channels=2, frequency=440, volume=0.5):
    """A tone at one level from its first sample to its last, so its heard length can be
    measured: 16-bit WAV, made with sox."""
    subprocess.run(["sox", "-D", "-n", "-r", str(rate), "-c", str(channels), "-b", "16",
                    str(path), "synth", str(seconds), "sine", str(frequency), "vol",
                    str(volume)], check=True, capture_output=True)
    return path


def lame(wav, path, *args):
    """The WAV encoded by lame with the given options (no tags)."""
    subprocess.run(["lame", "--quiet", *args, str(wav), str(path)], check=True,
                   capture_output=True)
    return path


HOUR_CACHE = benchmod.ROOT / "build" / "test-cache"


def hour_long_mp3():
    """A one-hour 44.1 kHz stereo MP3 at 32 kbit/s (about 14 MB): a loud marker at its
    start, a hum below the onset level after it. A minute is encoded, the marker's minute
    and the hum's, and the hum's frames repeated to an hour (MP3 frames simply follow one
    another); made once and kept in the build tree."""
    target = HOUR_CACHE / "hour-marker.mp3"
    if target.exists():
        return target
    HOUR_CACHE.mkdir(parents=True, exist_ok=True)
    work = HOUR_CACHE / "hour-work"
    work.mkdir(exist_ok=True)
    first = marker_file(work / "first.wav", work, seconds=60.0)
    subprocess.run(["sox", str(first), "-c", "2", str(work / "first2.wav")], check=True,
                   capture_output=True)
    subprocess.run(["sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", str(work / "hum.wav"),
                    "synth", "60", "sine", "300", "vol", "0.015"], check=True, capture_output=True)
    options = ("-t", "-b", "32", "--resample", "44.1", "-m", "j")
    head = lame(work / "first2.wav", work / "first.mp3", *options).read_bytes()
    rest = lame(work / "hum.wav", work / "hum.mp3", *options).read_bytes()
    partial = target.with_suffix(".part")
    with open(partial, "wb") as out:
        out.write(head)
        for _ in range(59):
            out.write(rest)
    partial.rename(target)
    return target


def loud_span_since(bench, offset, level=3000):
    """Seconds from the first to the last captured sample at `level` or louder, after
    `offset` bytes of the capture."""
    if not bench.audio_file.exists():
        return 0.0
    with open(bench.audio_file, "rb") as data:
        data.seek(offset - offset % 4)
        samples = array.array("h", data.read())
    channels = benchmod.AUDIO_CHANNELS
    loud = [i // channels for i, s in enumerate(samples) if abs(s) >= level]
    if not loud:
        return 0.0
    return (loud[-1] - loud[0]) / benchmod.AUDIO_RATE


def capture_size(bench):
    return bench.audio_file.stat().st_size if bench.audio_file.exists() else 0


def wakeups(linux_pid):
    """Voluntary context switches summed over the process's live threads so far: each is a
    wake-up after a wait (a thread that ended in between takes its count with it)."""
    total = 0
    for status in Path(f"/proc/{linux_pid}/task").glob("*/status"):
        try:
            for line in status.read_text().splitlines():
                if line.startswith("voluntary_ctxt_switches"):
                    total += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return total


def wakeups_per_second(linux_pid, seconds=1.0):
    before = wakeups(linux_pid)
    time.sleep(seconds)
    return (wakeups(linux_pid) - before) / seconds

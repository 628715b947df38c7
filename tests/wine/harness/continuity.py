"""Whether a play was heard as the file has it: the capture of the whole play lined up with
the source at one constant offset (found where the source's start is heard), then a 20 ms
window slid over it, each window's samples correlated with the source's at that offset. A
gap, a skip or an inserted stretch moves everything after it: from there no window
correlates at the first offset, and the best offset nearby shows by how much it moved. A
lost start or end leaves windows with nothing heard in them.

Also the sources these checks play: sweeps (every offset of a sample shows in their
correlation), made with sox at the capture's rate so that what is heard is the file's
samples as they are, and lame's MP3s of them."""
import array
import json
import math
import operator
import subprocess
import time
import wave
from dataclasses import dataclass
from pathlib import Path

from . import bench as benchmod
from . import sound_capture as sc
from .reliability_helpers import knock

RATE = benchmod.AUDIO_RATE
CHANNELS = benchmod.AUDIO_CHANNELS
WINDOW = RATE // 50          # 20 ms
STEP = WINDOW // 2
MIN_CORRELATION = 0.98
HEAD = RATE // 50            # the source's first 20 ms, looked for in the capture
HEAD_MATCH = 0.9             # a capture that holds the head correlates far above this
HEAD_SEARCH = 4 * RATE       # how far after its first frame a capture is searched for it
COARSE = 8                   # the head is searched for on every 8th frame of one side first
JUMP_SEARCH = RATE // 10     # how far a moved offset is looked for
AUDIBLE = 33                 # -60 dBFS: a window of the source quieter than this is skipped


# ----- sources

def sweep_wav(path, seconds, volume=0.5, extra=()):
    """A stereo sweep at the capture's rate, 16-bit: rising on the left, falling on the
    right, at one level from its first sample to its last."""
    subprocess.run(["sox", "-D", "-n", "-r", str(RATE), "-c", "2", "-b", "16", str(path),
                    "synth", str(seconds), "sine", "150-6000", "sine", "6000-150", "vol",
                    str(volume), *extra], check=True, capture_output=True)
    return Path(path)


def concatenated_wav(path, *parts):
    subprocess.run(["sox", *map(str, parts), str(path)], check=True, capture_output=True)
    return Path(path)


def mp3_of(wav, path, bitrate=192):
    subprocess.run(["lame", "--quiet", "-b", str(bitrate), str(wav), str(path)], check=True,
                   capture_output=True)
    return Path(path)


def decoded(bench, sound):
    """The sound as the program's decoder gives it read straight through (no seek), by
    tests/win/sound_decode_probe.exe under Wine: interleaved stereo (mono doubled), at the
    file's own rate."""
    folder = bench.drive_c() / "Decoded"
    folder.mkdir(exist_ok=True)
    name = Path(sound).name
    (folder / name).write_bytes(Path(sound).read_bytes())
    raw = folder / (name + ".raw")
    raw.unlink(missing_ok=True)
    result = bench.wine(benchmod.WIN_DIR / "sound_decode_probe.exe", f"C:\\Decoded\\{name}",
                        f"C:\\Decoded\\{name}.raw", timeout=60)
    report = json.loads(result.stdout.decode("utf-8", "replace").strip().splitlines()[-1])
    data = array.array("h", raw.read_bytes())
    if report["channels"] == 1:
        doubled = array.array("h", bytes(4 * len(data)))
        doubled[0::2] = data
        doubled[1::2] = data
        return doubled
    return data


def read_wav(path):
    """The 16-bit WAV's samples, interleaved stereo (mono doubled, as the device plays it)."""
    with wave.open(str(path)) as w:
        if w.getsampwidth() != 2 or w.getframerate() != RATE or w.getnchannels() > 2:
            raise ValueError(f"{path}: not 16-bit mono or stereo at {RATE} Hz")
        data = array.array("h", w.readframes(w.getnframes()))
        mono = w.getnchannels() == 1
    if mono:
        doubled = array.array("h", bytes(4 * len(data)))
        doubled[0::2] = data
        doubled[1::2] = data
        return doubled
    return data


def read_capture(bench, from_byte=0):
    """The capture from `from_byte` on, interleaved stereo."""
    if not bench.audio_file.exists():
        return array.array("h")
    with open(bench.audio_file, "rb") as f:
        f.seek(from_byte - from_byte % 4)
        data = f.read()
    return array.array("h", data[:len(data) - len(data) % 4])


def capture_bytes(bench):
    return bench.audio_file.stat().st_size if bench.audio_file.exists() else 0


# ----- the check

def frames(samples):
    return len(samples) // CHANNELS


def first_audible(source, level=AUDIBLE):
    for i, s in enumerate(source):
        if abs(s) >= level:
            return i // CHANNELS
    return frames(source)


def dot(a, b):
    return sum(map(operator.mul, a, b))


def correlation(a, b):
    aa, bb = dot(a, a), dot(b, b)
    return dot(a, b) / math.sqrt(aa * bb) if aa and bb else 0.0


def _best(capture, pattern, positions, step):
    """The position (in samples of `capture`) where `pattern` correlates best, and how well."""
    norm = dot(pattern, pattern)
    best, best_c = None, -1.0
    span = len(pattern) * step
    for pos in positions:
        if pos < 0 or pos + span > len(capture):
            continue
        window = capture[pos:pos + span:step]
        e = dot(window, window)
        if e == 0:
            continue
        c = dot(window, pattern) / math.sqrt(e * norm)
        if c > best_c:
            best, best_c = pos, c
    return best, best_c


def find_head(capture, source, start=None, search=HEAD_SEARCH):
    """Where in the capture the source's head (20 ms from its first audible frame) is heard
    first, as the capture frame of source frame 0; nothing when it is not heard within
    `search` frames."""
    at = first_audible(source) if start is None else start
    head = source[at * CHANNELS:(at + HEAD) * CHANNELS]
    if not any(head):
        return None
    # Coarse: every COARSE-th sample of one side, every COARSE // 2 frames, up to the first
    # place it matches; the best place near it; then the best frame there, both sides whole.
    step = CHANNELS * COARSE
    coarse = head[::step]
    norm = dot(coarse, coarse)

    def matches(frame):
        window = capture[frame * CHANNELS:(frame + HEAD) * CHANNELS:step]
        e = dot(window, window)
        return dot(window, coarse) / math.sqrt(e * norm) if e else 0.0

    last = min(frames(capture) - HEAD, search)
    first = next((f for f in range(0, max(last, 0), COARSE // 2) if matches(f) >= HEAD_MATCH),
                 None)
    if first is None:
        return None
    near = max(range(first, min(first + HEAD // 2, last) + 1, COARSE // 2), key=matches)
    around = range(max(near - COARSE, 0) * CHANNELS, (near + COARSE) * CHANNELS, CHANNELS)
    best, c = _best(capture[:(near + COARSE + HEAD) * CHANNELS], head, around, 1)
    return best // CHANNELS - at if best is not None and c >= HEAD_MATCH else None


@dataclass
class Continuity:
    offset: int | None = None       # capture frame of source frame 0
    windows: int = 0
    min_correlation: float = 0.0
    worst_at: float = 0.0           # seconds into the source
    bad_windows: int = 0
    first_bad_at: float | None = None
    jump: int = 0                   # frames the offset moved at the first bad window
    gain_db: float = 0.0            # the level heard against the source's, over the windows
    heard_to: float = 0.0           # seconds into the source where the last good window ends
    dropouts: int = 0               # stretches of bad windows

    @property
    def continuous(self):
        return self.offset is not None and self.bad_windows == 0

    def __str__(self):
        if self.offset is None:
            return "the source's start was never heard"
        text = (f"{self.windows} windows, min correlation {self.min_correlation:.4f} at "
                f"{self.worst_at:.3f} s, level {self.gain_db:+.2f} dB")
        if self.bad_windows:
            text += (f"; {self.bad_windows} below {MIN_CORRELATION} from "
                     f"{self.first_bad_at:.3f} s, the offset moved by {self.jump} frames there")
        return text


def check(capture, source, offset=None, start=None):
    """Slides the window over the source from its first audible frame (or `start`) to its
    end, each against the capture at one offset (found from the head when not given)."""
    begin = first_audible(source) if start is None else start
    if offset is None:
        offset = find_head(capture, source, begin)
    result = Continuity(offset=offset)
    if offset is None:
        return result
    result.min_correlation = 1.0
    heard_energy = source_energy = 0
    bad = False
    for at in range(begin, frames(source) - WINDOW + 1, STEP):
        want = source[at * CHANNELS:(at + WINDOW) * CHANNELS]
        if max(map(abs, want)) < AUDIBLE:
            continue
        lo = (at + offset) * CHANNELS
        got = capture[lo:lo + WINDOW * CHANNELS] if lo >= 0 else capture[:0]
        c = correlation(want, got) if len(got) == len(want) else 0.0
        heard_energy += dot(got, got)
        source_energy += dot(want, want)
        result.windows += 1
        if c >= MIN_CORRELATION:
            result.heard_to = (at + WINDOW) / RATE
        result.dropouts += c < MIN_CORRELATION and not bad
        bad = c < MIN_CORRELATION
        if c < result.min_correlation:
            result.min_correlation, result.worst_at = c, at / RATE
        if c < MIN_CORRELATION:
            result.bad_windows += 1
            if result.first_bad_at is None:
                result.first_bad_at = at / RATE
            # Where the offset moved to shows once the window is past the gap or skip.
            if not result.jump and at / RATE - result.first_bad_at < 0.1:
                result.jump = _moved(capture, want, at + offset)
    if heard_energy and source_energy:
        result.gain_db = 10 * math.log10(heard_energy / source_energy)
    return result


def _moved(capture, want, at):
    """By how many frames the window is heard away from capture frame `at` (0: nowhere).
    Every other frame of both sides: a sweep rising on one and falling on the other matches
    at one frame only."""
    lo = max(at - JUMP_SEARCH, 0)
    part = capture[lo * CHANNELS:(at + JUMP_SEARCH + WINDOW) * CHANNELS]
    left, right = want[0::4], want[1::4]
    norm = dot(left, left) + dot(right, right)
    best, best_c = 0, MIN_CORRELATION
    for frame in range(0, frames(part) - WINDOW + 1):
        a = frame * CHANNELS
        l, r = part[a:a + WINDOW * CHANNELS:4], part[a + 1:a + WINDOW * CHANNELS:4]
        e = dot(l, l) + dot(r, r)
        if e and (dot(l, left) + dot(r, right)) / math.sqrt(e * norm) > best_c:
            best, best_c = frame + lo - at, (dot(l, left) + dot(r, right)) / math.sqrt(e * norm)
    return best


def wait_play(bench, from_byte, source, timeout, start=None, settle=1.5):
    """The capture from `from_byte` once the whole of the source's play is in it (its head
    found and its end heard), or once it has stopped growing for `settle` seconds."""
    deadline = time.monotonic() + timeout
    length, since = -1, time.monotonic()
    offset = None
    while time.monotonic() < deadline:
        size = capture_bytes(bench)
        if size != length:
            length, since = size, time.monotonic()
        capture = read_capture(bench, from_byte)
        if offset is None:
            offset = find_head(capture, source, start)
        if offset is not None and frames(capture) >= offset + frames(source):
            return capture
        if time.monotonic() - since > settle and length > from_byte:
            return capture
        time.sleep(0.1)
    return read_capture(bench, from_byte)


def capture_once_closed(bench, from_byte, after_byte, timeout=20):
    """The capture from `from_byte` once the device has closed with at least `after_byte`
    bytes in the capture: all that was played before that closing is in."""
    bench.wait_until(lambda: any(b >= after_byte for b in bench.closings()), timeout=timeout,
                     what="the device closed")
    return read_capture(bench, from_byte)


class ContinuityCase(sc.RecorderProgramCase):
    """Plays of a program on the recorder, each checked for continuity. `env`: the
    program's environment (the device forced, say)."""
    env = None

    def install_sound(self, sound, name="Continuous"):
        folder = self.folder(name)
        exe = self.bench.install(folder, with_sound=False)
        (folder / benchmod.SOUND.name).write_bytes(Path(sound).read_bytes())
        return exe

    def start_playing(self, sound, name="Continuous"):
        program, window = self.start(self.install_sound(sound, name), env=self.env)
        time.sleep(1.0)  # the sound's start has been made ready
        return program, window

    def knock_and_check(self, window, source, seconds):
        """One knock; the continuity of the play it starts."""
        from_byte = capture_bytes(self.bench)
        knock(self.bench, window)
        capture = wait_play(self.bench, from_byte, source, timeout=seconds + 15)
        return check(capture, source)

    def cut_and_check(self, window, source, seconds, after):
        """A knock, and another `after` seconds into its sound (timed from its onset): the
        continuity of the play the second starts."""
        before = len(self.bench.onsets())
        knock(self.bench, window)
        heard = self.bench.wait_onsets(before + 1, timeout=10, what="the first knock")[before]
        # The click is heard about 20 ms after it is sent.
        time.sleep(max(0.0, heard + after - 0.02 - time.monotonic()))
        from_byte = capture_bytes(self.bench)
        knock(self.bench, window)
        capture = wait_play(self.bench, from_byte, source, timeout=seconds + 15)
        return check(capture, source)

    def stop_program(self, program):
        program.kill()
        self.bench.wait_until(lambda: not self.bench.windows(), what="the window to go")

"""Helpers of the reliability tests and the soak: knocking the fish, the sound captured
after a moment, reading the counter's digits against glyphs learnt from the program
itself, a bench whose sound goes nowhere, and samples of the program's resources."""
import array
import os
import time
from pathlib import Path

from . import bench as benchmod
from .program_case import ProgramCase
from .ink import ink_mask, inked_runs
from .layout import COUNTER, fish_centre_on_screen
from .popup_menu import MENU_CLASS, wait_menu_closed

# Louder than any rounding noise, far below a knock (whose peak is above 20000).
SILENCE_PEAK = 200
SOUND_PEAK = 3000
DIALOG_CLASS = "#32770"
# Where menu_first_item() clicks: pixels below the menu's top, within its first item.
FIRST_ITEM_ROW = 12


# ----- knocking and looking

def knock(bench, window, times=1):
    x, y = fish_centre_on_screen(window)
    bench.move(x, y)
    if times == 1:
        bench.xdotool("click", 1)
    else:
        bench.xdotool("click", "--repeat", times, "--delay", 1, 1)


def counter_image(bench, window):
    return bench.client_shot(window).crop(*COUNTER)


def wait_steady(bench, shoot, timeout=10, quiet=0.4):
    """The image `shoot()` gives once it has stopped changing for `quiet` seconds."""
    last, since = shoot(), time.monotonic()
    deadline = since + timeout
    while time.monotonic() < deadline:
        time.sleep(0.1)
        now = shoot()
        if now.data != last.data:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return now
    raise benchmod.BenchError(f"the picture kept changing for {timeout} s")


# ----- sound captured after a moment

def forget_audio(bench):
    """Drops the sound captured so far; call while no program runs."""
    bench.audio_file.unlink(missing_ok=True)


def capture_files(bench):
    return sorted(bench.home.glob(bench.audio_file.name + "*"))


def audio_mark(bench):
    """How much sound has been captured so far, to measure only what comes after."""
    return {f.name: f.stat().st_size for f in capture_files(bench)}


def peak_since(bench, mark):
    """The loudest sample (absolute) captured after the mark."""
    peak = 0
    for f in capture_files(bench):
        offset = mark.get(f.name, 0)
        with open(f, "rb") as data:
            data.seek(offset - offset % 2)
            samples = array.array("h", data.read())
        if samples:
            peak = max(peak, max(samples), -min(samples))
    return peak


def wait_sound(bench, mark, timeout=5):
    """The peak after the mark once it passes SOUND_PEAK, or the peak seen at the end."""
    deadline = time.monotonic() + timeout
    while True:
        peak = peak_since(bench, mark)
        if peak > SOUND_PEAK or time.monotonic() > deadline:
            return peak
        time.sleep(0.1)


# ----- the counter's digits

def glyph_runs(image):
    """The counter's text cut into runs of columns holding ink, left to right, each as
    (left, column pattern)."""
    mask = ink_mask(image)
    columns = list(zip(*mask))
    return [(start, tuple(columns[start:end])) for start, end in inked_runs(mask)]


class DigitReader:
    """Reads the number after "今日功德：" by matching glyphs the same program drew.

    learn() knocks a program showing a count of 0 ten times, slowly: the counts 1..9 give
    the glyphs 1..9 and 10 gives 0. The prefix's glyph runs are taken from the first
    picture, so whatever follows them is the number."""

    def __init__(self):
        self.prefix = None
        self.glyphs = {}

    def learn(self, bench, window):
        shot = wait_steady(bench, lambda: counter_image(bench, window))
        self.prefix = [pattern for _, pattern in glyph_runs(shot)]
        for count in range(1, 11):
            knock(bench, window)
            shot = bench.wait_until(
                lambda: self._changed(counter_image(bench, window), shot), timeout=10,
                what=f"the counter to show {count}")
            shot = wait_steady(bench, lambda: counter_image(bench, window), quiet=0.15)
            digits = self._digit_runs(shot)
            expected = str(count)
            if len(digits) != len(expected):
                raise benchmod.BenchError(f"count {count} shows {len(digits)} digit glyphs")
            for char, pattern in zip(expected, digits):
                known = self.glyphs.setdefault(char, pattern)
                if known != pattern:
                    raise benchmod.BenchError(f"digit {char} drawn two ways")
        if sorted(self.glyphs) != list("0123456789"):
            raise benchmod.BenchError(f"learnt only {sorted(self.glyphs)}")

    @staticmethod
    def _changed(now, before):
        return now if now.data != before.data else None

    def _digit_runs(self, image):
        runs = [pattern for _, pattern in glyph_runs(image)]
        if runs[:len(self.prefix)] != self.prefix:
            raise benchmod.BenchError("the counter's text does not start with its prefix")
        return runs[len(self.prefix):]

    def read(self, image):
        """The number shown, with '?' for ink that is no digit. Neighbours that touch
        (the 7 after a 2) form one run and are split where a known glyph ends."""
        return "".join(self._split(p) for p in self._digit_runs(image))

    def _split(self, pattern):
        if not pattern:
            return ""
        for char, glyph in self.glyphs.items():
            if pattern[:len(glyph)] == glyph:
                rest = self._split(pattern[len(glyph):])
                if "?" not in rest:
                    return char + rest
        return "?"

    def wait_reading(self, bench, window, expected, timeout=30):
        """The steady reading; waits (up to timeout) for it to become `expected`."""
        deadline = time.monotonic() + timeout
        while True:
            # A storm of input may keep the counter changing for a long while.
            left = max(1.0, deadline - time.monotonic())
            reading = self.read(wait_steady(bench, lambda: counter_image(bench, window),
                                            timeout=left))
            if reading == expected or time.monotonic() > deadline:
                return reading
            time.sleep(0.2)


# ----- benches with their own sound capture

class CaptureBench(benchmod.Bench):
    """Keeps what each opening of the sound device captured: ALSA's file plugin then
    writes a new file (captured.raw, captured.raw.0001, ...) instead of emptying the one
    file, so a mark taken before a knock stays valid when the program closes and reopens
    the device, or a new program starts."""

    def _write_alsa_config(self):
        super()._write_alsa_config()
        config = self.home / ".asoundrc"
        config.write_text(config.read_text().replace('format "raw"', 'format "raw"\n  truncate false'))


class CaptureProgramCase(ProgramCase):
    bench_class = CaptureBench


class QuietBench(benchmod.Bench):
    """Plays into ALSA's null device. The capture file grows by megabytes per knock
    (the null device takes data faster than real time), too much for storms and soaks."""

    def _write_alsa_config(self):
        (self.home / ".asoundrc").write_text(benchmod.alsa_default("null"))


class QuietProgramCase(ProgramCase):
    bench_class = QuietBench


# ----- ending

def escape_exit_code(case, program, window, timeout=10):
    """Ends the program with Escape; returns its exit code."""
    case.focus(window)
    case.bench.key("Escape")
    return program.wait(timeout)


def menu_first_item(bench, window):
    """Right click on the fish, then the popup's first item (自动功德)."""
    x, y = fish_centre_on_screen(window)
    bench.click(x, y, button=3)
    menu = bench.wait_window(MENU_CLASS)
    left, top, right, _ = menu["rect"]
    bench.click(left + (right - left) // 2, top + FIRST_ITEM_ROW)
    wait_menu_closed(bench)


# ----- resources of the running program

def linux_figures(pid):
    """What Linux sees of the Wine process: resident memory, descriptors, threads."""
    status = {}
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        status[key] = value.split()
    return {"rss": int(status["VmRSS"][0]) * 1024, "fds": len(os.listdir(f"/proc/{pid}/fd")),
            "threads": int(status["Threads"][0])}


def sample(bench, program, window):
    """One sample of the program's resources. gdi, user and handles come from
    GetGuiResources and GetProcessHandleCount, which Wine 8 answers with 0; topWindows
    counts the program's top-level windows of every class."""
    figures = bench.probe("process", window["pid"])
    figures.update(linux_figures(program.popen.pid))
    figures["topWindows"] = sum(1 for w in bench.probe("windows", "")
                                if w["pid"] == window["pid"])
    figures["time"] = time.monotonic()
    return figures


def sample_at_rest(bench, program, window, baseline, timeout=2.0):
    """A sample taken while no knock's sound plays. The sound's output device is open only
    while the sound lasts, and its threads, descriptors, handles and buffers come and go
    with it; a sample that catches it open (more of any counted object than the baseline)
    is taken again, for up to `timeout` (auto merit leaves most of each second silent). A
    leak still shows: it never goes away."""
    def sounding(s):
        return baseline and any(s[key] > baseline[key] for key in FLAT_MEASURES)

    s = sample(bench, program, window)
    deadline = time.monotonic() + timeout
    while sounding(s) and time.monotonic() < deadline:
        time.sleep(0.05)
        s = sample(bench, program, window)
    return s


# ----- soaking: knocks and auto merit with samples of the resources

FLAT_MEASURES = ("gdi", "user", "handles", "topWindows", "threads", "fds")
MEMORY_MEASURES = ("workingSet", "rss")


def soak(bench, program, window, clicks, auto_seconds, every_seconds, batch=100,
         report=print):
    """Warms up (a batch of clicks, auto merit on and off through the menu, so first-use
    allocations are made), takes the baseline sample, then knocks `clicks` times by real
    clicks in batches (a sample after each) and runs auto merit for `auto_seconds` (a
    sample every `every_seconds`). Returns the samples, baseline first, each with its
    phase and the knocks made after the baseline (auto ones estimated at one a second)."""
    samples = []

    def take(phase, knocks):
        s = sample_at_rest(bench, program, window, samples[0] if samples else None)
        s.update(phase=phase, knocks=knocks)
        samples.append(s)
        report(format_sample(s, samples[0]))

    knock(bench, window, times=batch)
    menu_first_item(bench, window)
    menu_first_item(bench, window)
    time.sleep(1.0)
    take("warm", 0)
    done = 0
    while done < clicks:
        n = min(batch, clicks - done)
        knock(bench, window, times=n)
        done += n
        time.sleep(0.5)  # the queued clicks are handled
        take("clicks", done)
    menu_first_item(bench, window)
    started = time.monotonic()
    while (elapsed := time.monotonic() - started) < auto_seconds:
        time.sleep(min(every_seconds, auto_seconds - elapsed))
        take("auto", done + int(time.monotonic() - started))
    menu_first_item(bench, window)  # auto merit off again
    return samples


def format_sample(s, first):
    return (f"{s['time'] - first['time']:8.1f} s  {s['phase']:6} knocks {s['knocks']:6}  "
            f"workingSet {s['workingSet'] / 1024:8.0f} KB  rss {s['rss'] / 1024:8.0f} KB  "
            f"gdi {s['gdi']:4}  user {s['user']:4}  handles {s['handles']:4}  "
            f"topWindows {s['topWindows']:2}  threads {s['threads']:3}  fds {s['fds']:4}")


def drift(samples):
    """Each measure's change from the first to the last sample of a phase, and its range,
    for the phase where it moves most. The phases at rest (the warm-up and the clicks) are
    one; auto merit is another: knocking every second, it keeps the output device open
    between its sounds (it is closed only a moment after a sound has ended), so the
    device's objects and buffers are there in all of its samples and in none of the others."""
    phases = [[s for s in samples if s["phase"] != "auto"],
              [s for s in samples if s["phase"] == "auto"]]
    out = {}
    for key in FLAT_MEASURES + MEMORY_MEASURES:
        for phase in phases:
            values = [s[key] for s in phase]
            if not values:
                continue
            found = {"first": values[0], "last": values[-1], "change": values[-1] - values[0],
                     "min": min(values), "max": max(values)}
            spread = lambda d: (d["max"] - d["min"], d["max"] - d["first"])  # noqa: E731
            if key not in out or spread(found) > spread(out[key]):
                out[key] = found
    return out

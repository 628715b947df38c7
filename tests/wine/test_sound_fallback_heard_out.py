"""A file no decoder of ours reads (a FLAC under the sound's name) played by the system's
command-string player: its device kept open after the sound is reported ended, so that its
end is heard (what the platform's player plays of it), and closed leaving the process as it
was before it played (threads and descriptors back where they were, memory within 2 MiB)
beyond what the platform's player itself keeps, measured on a bare program that opens,
plays and closes the same file through the same interface
(tests/win/command_string_probe.cpp), on the same bench. (Under Wine 8 the platform's
player itself drops the last 0.2 to 0.3 s of a 1.5 s FLAC or OGG, however long it is left
open after its end: the bare program shows it.)"""
import subprocess
import sys
import unittest

from harness import bench as benchmod
from harness import continuity as cont
from harness.reliability_helpers import knock, linux_figures

PROBE = benchmod.WIN_DIR / "command_string_probe.exe"
MEMORY_SLACK = 2 << 20
SECONDS = 1.5
# The device stays open this long at least after the last sample heard: the sound's end
# reported, then its device's delay (CommandStringPlayer::kOutputDelayMs, 0.5 s).
OPEN_AFTER_S = 0.4
# The bare player closes as long after the sound's end as the program does.
CLOSE_DELAY_MS = 500
# What the platform keeps after a close may take a few seconds to end (a decoder's queue
# thread lingers); whatever is still there then is kept.
LEFT_TIMEOUT = 10


def counts(pid):
    figures = linux_figures(pid)
    return {"threads": figures["threads"], "fds": figures["fds"], "rss": figures["rss"]}


def report(text):
    print(text, file=sys.stderr)


def heard_to(capture, samples):
    """How far into the source its play is heard: the end of the last window that
    correlates, each stretch of the play's last half second lined up on its own (the
    system's player stutters now and then, which moves the offset)."""
    ends = []
    for back in (0.5, 0.4, 0.3):
        start = cont.frames(samples) - int(back * cont.RATE)
        offset = cont.find_head(capture, samples, start=start, search=cont.frames(capture))
        ends.append(cont.check(capture, samples, offset=offset, start=start).heard_to
                    if offset is not None else 0.0)
    return max(ends)


def last_audible_frame(capture):
    for i in range(len(capture) - 1, -1, -1):
        if abs(capture[i]) >= cont.AUDIBLE:
            return i // cont.CHANNELS
    return 0


class FallbackHeardOut(cont.ContinuityCase):
    def settled(self, pid, limit):
        """The process's counts once its threads and descriptors are down to `limit`, or
        as they are after LEFT_TIMEOUT seconds."""
        try:
            self.bench.wait_until(
                lambda: all(counts(pid)[k] <= limit[k] for k in ("threads", "fds")),
                timeout=LEFT_TIMEOUT, what="the threads and descriptors back")
        except benchmod.BenchError:
            pass
        return counts(pid)

    def bare_player(self, sound, samples):
        """The bare program on `sound`: how far its play is heard, and what it keeps after
        closing (its counts' differences from before it played). The file has the
        program's sound's name: the interface picks its player by the name's extension."""
        folder = self.folder("BarePlayer")
        (folder / benchmod.SOUND.name).write_bytes(sound.read_bytes())
        windows_path = f"C:\\BarePlayer\\{benchmod.SOUND.name}"
        with subprocess.Popen(["wine", str(PROBE), windows_path, str(CLOSE_DELAY_MS)],
                              env=self.bench.env(), stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True) as probe:
            try:
                self.assertEqual(probe.stdout.readline().strip(), "ready")
                before = counts(probe.pid)
                from_byte = cont.capture_bytes(self.bench)
                probe.stdin.write("\n")
                probe.stdin.flush()
                self.assertEqual(probe.stdout.readline().strip(), "closed")
                heard = heard_to(cont.wait_play(self.bench, from_byte, samples, 10), samples)
                after = self.settled(probe.pid, before)
                probe.stdin.write("\n")
                probe.stdin.flush()
                probe.wait(timeout=30)
            finally:
                probe.kill()
        return heard, {k: after[k] - before[k] for k in before}

    def test_a_flac_is_heard_out_and_leaves_nothing_behind(self):
        folder = self.temp_folder()
        wav = cont.sweep_wav(folder / "sweep.wav", SECONDS)
        flac = folder / "sweep.flac"
        subprocess.run(["sox", str(wav), str(flac)], check=True, capture_output=True)
        samples = cont.read_wav(wav)
        bare_heard, bare_left = self.bare_player(flac, samples)
        report(f"the bare player: heard to {bare_heard:.3f} s; it keeps {bare_left}")

        program, window = self.start_playing(flac, name="Fallback")
        try:
            before = counts(program.popen.pid)
            from_byte = cont.capture_bytes(self.bench)
            knock(self.bench, window)
            capture = cont.capture_once_closed(self.bench, from_byte, from_byte + 1)
            heard = heard_to(capture, samples)
            open_after = (cont.frames(capture) - last_audible_frame(capture)) / cont.RATE
            limit = {k: before[k] + max(bare_left[k], 0) for k in before}
            after = self.settled(program.popen.pid, limit)
            report(f"the program: heard to {heard:.3f} s, its device open {open_after:.3f} s "
                   f"after its last sample; before {before}, after {after}")
            # What is heard of the end is the platform player's (Wine's drops 0.2 to 0.3 s,
            # more on a busy machine, the bare player's too); the program's part is to keep
            # the device open until that has been heard.
            self.assertGreater(heard, SECONDS - 0.5, "the last half second is heard")
            self.assertGreaterEqual(open_after, OPEN_AFTER_S,
                                    "the device stays open after the sound is reported ended")
            for key in ("threads", "fds"):
                self.assertLessEqual(after[key], limit[key],
                                     f"{key}: {before[key]} -> {after[key]}; the bare player "
                                     f"keeps {bare_left[key]}")
            self.assertLessEqual(after["rss"] - before["rss"], limit["rss"] - before["rss"]
                                 + MEMORY_SLACK,
                                 f"resident {before['rss']} -> {after['rss']}; the bare player "
                                 f"keeps {bare_left['rss']}")
        finally:
            self.stop_program(program)


if __name__ == "__main__":
    unittest.main()

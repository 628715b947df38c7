"""The knock player on Wine's own WASAPI, the device forced as SANDALBY_SOUND_DEVICE=wasapi
forces it: a sound at the engine's mix format (so the IAudioClient3 stream at the engine's
smallest period is tried where the engine offers it) heard whole through the recorder, and
which stream was opened written to the test's log (tests/win/sound_device_probe.cpp real)."""
import json
import sys
import time
import unittest

from harness import bench as benchmod
from harness import sound_capture as sc

PROBE = benchmod.WIN_DIR / "sound_device_probe.exe"
SECONDS = 3.0


class SoundOnWasapi(sc.RecorderProgramCase):
    def probe(self, *args):
        result = self.bench.wine(PROBE, *args, timeout=90)
        lines = result.stdout.decode("utf-8", "replace").strip().splitlines()
        self.assertTrue(lines, f"the probe printed nothing: {result.stderr[-400:]!r}")
        return [json.loads(line) for line in lines]

    def test_a_sound_at_the_mix_format_is_heard_whole(self):
        mix = self.probe("mix")[-1]
        self.assertIsNotNone(mix.get("rate"), mix)
        folder = self.folder("Wasapi")
        sc.steady_tone_wav(folder / "mix.wav", SECONDS, rate=mix["rate"],
                           channels=min(mix["channels"], 2))
        offset = sc.capture_size(self.bench)
        opened, ended = self.probe("real", f"C:\\{folder.name}\\mix.wav")
        print(f"Wine's mix format {mix}; the stream opened: "
              f"{'IAudioClient3 at the smallest period' if opened['lowLatency'] else 'shared'}"
              f", {opened['bufferFrames']} frames", file=sys.stderr)
        self.assertTrue(opened["opened"], opened)
        self.assertTrue(ended["ended"], "the sound ended and the device closed")
        # The recorder takes the samples in real time: wait for what is heard to stop growing.
        last, since = -1.0, time.monotonic()
        while time.monotonic() - since < 1.5:
            span = sc.loud_span_since(self.bench, offset)
            if span != last:
                last, since = span, time.monotonic()
            time.sleep(0.1)
        self.assertAlmostEqual(last, SECONDS, delta=0.15)


if __name__ == "__main__":
    unittest.main()

"""The program's knock player and WASAPI device on a fake WASAPI (tests/win/
sound_device_probe.cpp and fake_wasapi.cpp), on the fake's own clock: the endpoint
invalidated under a sound and at a knock, the system's default output changed between
knocks and while a sound plays, no output at start-up and then one, a first opening that
fails with E_NOTFOUND, and an engine that offers a 3 ms period. After each, the next knock
is heard on the output the system has then, from the sound's first frame; no knock is lost
but the one that met a failure; waveOut is never chosen for a passing failure; at 3 ms the
stream never runs dry while the stream for the next knock is prepared."""
import json
import unittest

from harness import bench as benchmod
from harness.program_case import ProgramCase

PROBE = benchmod.WIN_DIR / "sound_device_probe.exe"
SPEAKERS, HEADSET = 0, 1


class SoundDevice(ProgramCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.results = None

    def case(self, name):
        if SoundDevice.results is None:
            result = self.bench.wine(PROBE, timeout=120)
            lines = result.stdout.decode("utf-8", "replace").splitlines()
            self.assertEqual(result.returncode, 0, lines)
            SoundDevice.results = {r["case"]: r for r in map(json.loads, lines)}
        self.assertIn(name, SoundDevice.results)
        return SoundDevice.results[name]

    def assert_heard(self, result, knocks):
        """knocks: for each knock, the endpoint it must be heard on from the sound's first
        frame, or None for the one knock that met the failure."""
        got = [(k["heard"], k["endpoint"]) for k in result["knocks"]]
        want = [(True, e) if e is not None else (False, -1) for e in knocks]
        self.assertEqual(got, want, result)
        self.assertEqual(result["device"], "wasapi", "waveOut after a passing failure")

    def segments_on(self, result, endpoint):
        return [s for s in result["segments"] if s["endpoint"] == endpoint]

    def assert_goes_on(self, result, old, new, repeat=0):
        """The sound that played on `old` went on on `new` from what `old` had played, with
        at most `repeat` frames heard twice and none lost, to its end."""
        before = [s for s in self.segments_on(result, old) if s["first"] == 0][0]
        after = [s for s in self.segments_on(result, new) if s["first"] > 0]
        self.assertEqual(len(after), 1, result)
        heard = before["first"] + before["heard"]
        self.assertLessEqual(after[0]["first"], heard, result)
        self.assertGreaterEqual(after[0]["first"], heard - repeat, result)
        self.assertEqual(after[0]["first"] + after[0]["frames"], result["soundFrames"], result)
        self.assertEqual(after[0]["gaps"], 0, result)

    def test_an_endpoint_invalidated_mid_sound(self):
        result = self.case("invalidated mid-sound")
        self.assert_heard(result, [SPEAKERS, HEADSET])
        # What the stream had not played when it failed is what it last said it held.
        self.assert_goes_on(result, SPEAKERS, HEADSET, repeat=result["periods"][SPEAKERS])

    def test_an_endpoint_invalidated_at_the_knock(self):
        result = self.case("invalidated at the knock")
        self.assert_heard(result, [SPEAKERS, SPEAKERS, SPEAKERS])

    def test_the_default_output_changed_between_knocks(self):
        self.assert_heard(self.case("default changed between knocks"), [SPEAKERS, HEADSET])

    def test_the_default_output_changed_while_the_sound_plays(self):
        result = self.case("default changed while playing")
        self.assert_heard(result, [SPEAKERS, HEADSET])
        self.assert_goes_on(result, SPEAKERS, HEADSET)

    def test_no_output_at_start_up_then_one(self):
        self.assert_heard(self.case("no output, then one"), [None, HEADSET])

    def test_a_first_opening_that_finds_no_endpoint(self):
        self.assert_heard(self.case("first opening not found"), [None, SPEAKERS])

    def test_a_3_ms_period_never_runs_dry(self):
        result = self.case("3 ms period")
        self.assert_heard(result, [0, 0, 0])
        self.assertGreaterEqual(result["lowLatencyStreams"], 1, "IAudioClient3's stream")
        self.assertEqual(result["dryTicks"], 0, result)
        self.assertGreaterEqual(result["minDepth"], result["periods"][0], result)


if __name__ == "__main__":
    unittest.main()

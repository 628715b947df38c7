"""The program's knock player and WASAPI device on a fake WASAPI (tests/win/
sound_device_probe.cpp and fake_wasapi.cpp) that fails as Windows fails, on the fake's own
clock with the file's costs measured under Wine charged: the endpoint invalidated under a
sound and at a knock; a stream that dies silently (no event, no notification) and a session
disconnected for each of its reasons; the system's default output changed between knocks,
while a sound plays and in its last 200 ms; notifications from another thread inside
Initialize and between GetCurrentPadding and GetBuffer; engines that mix in 44.1 kHz 16-bit,
in 6 channels, or refuse to convert; a format refused for that format only; no output at
start-up and then one; a first opening that fails with E_NOTFOUND; the engine's default and
smallest periods, each step of the sound thread doing at most one of the file's costly
operations (opening, seeking, a piece decoded). After each, the sound is heard whole (from what was heard, nothing lost,
in order), the next knock from its first frame on the output the system has then, waveOut
is never chosen for a passing failure, and the device closes after its grace period."""
import json
import unittest

from harness import bench as benchmod
from harness.program_case import ProgramCase

PROBE = benchmod.WIN_DIR / "sound_device_probe.exe"
SPEAKERS, HEADSET = 0, 1
NOTICED_WITHIN_US = 250_000
PERIOD_US = 10_000  # the engine's default period
SESSION_REASONS = ("device removal", "server shutdown", "format changed", "session logoff",
                   "session disconnected", "exclusive mode override")


class SoundDevice(ProgramCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.results = None

    def case(self, name):
        if SoundDevice.results is None:
            result = self.bench.wine(PROBE, timeout=180)
            lines = result.stdout.decode("utf-8", "replace").splitlines()
            self.assertEqual(result.returncode, 0, (lines, result.stderr[-500:]))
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

    def assert_heard_whole(self, result, ends_on, repeat=PERIOD_US * 48 // 1000):
        """The one knock's sound heard to its end: each stream went on from what the one
        before it had played (at most `repeat` frames twice, none lost), in order, the last
        (on `ends_on`) played out."""
        segments = [s for s in result["segments"]]
        self.assertTrue(segments and segments[0]["first"] == 0, result)
        for before, after in zip(segments, segments[1:]):
            heard = before["first"] + before["heard"]
            self.assertLessEqual(after["first"], heard, result)
            self.assertGreaterEqual(after["first"], heard - repeat, result)
        for s in segments:
            self.assertEqual(s["gaps"], 0, result)
        last = segments[-1]
        self.assertEqual(last["endpoint"], ends_on, result)
        self.assertEqual(last["first"] + last["frames"], result["soundFrames"], result)
        self.assertEqual(last["heard"], last["frames"], f"played out: {result}")

    def assert_noticed(self, result, within_us):
        later = [s for s in result["segments"] if s["startUs"] >= result["deathUs"]]
        self.assertTrue(later, f"never reopened: {result}")
        self.assertLessEqual(later[0]["startUs"] - result["deathUs"], within_us, result)

    def assert_closed(self, result):
        self.assertEqual(result["openClients"], 0, f"the device closed after its grace: {result}")

    def test_an_endpoint_invalidated_mid_sound(self):
        result = self.case("invalidated mid-sound")
        self.assert_heard(result, [SPEAKERS, HEADSET])
        # What the stream had not played when it failed is what it last said it held.
        self.assert_goes_on(result, SPEAKERS, HEADSET, repeat=result["periods"][SPEAKERS])

    def test_an_endpoint_invalidated_at_the_knock(self):
        result = self.case("invalidated at the knock")
        self.assert_heard(result, [SPEAKERS, SPEAKERS, SPEAKERS])

    def test_a_stream_that_dies_silently_is_noticed_reopened_and_heard_whole(self):
        for name in ("dead stream mid-sound", "dead stream in the tail"):
            with self.subTest(name):
                result = self.case(name)
                self.assert_heard(result, [SPEAKERS])
                self.assert_noticed(result, NOTICED_WITHIN_US)
                self.assert_heard_whole(result, SPEAKERS)
                self.assert_closed(result)

    def test_a_disconnected_session_is_reopened_at_its_event_for_every_reason(self):
        for reason in SESSION_REASONS:
            with self.subTest(reason):
                result = self.case(f"session disconnected: {reason}")
                self.assert_heard(result, [SPEAKERS])
                # At the session's event, not at the deadline: within two engine periods.
                self.assert_noticed(result, 2 * PERIOD_US)
                ends_on = HEADSET if reason == "device removal" else SPEAKERS
                self.assert_heard_whole(result, ends_on)
                self.assert_closed(result)

    def test_the_default_output_changed_between_knocks(self):
        self.assert_heard(self.case("default changed between knocks"), [SPEAKERS, HEADSET])

    def test_the_default_output_changed_while_the_sound_plays(self):
        result = self.case("default changed while playing")
        self.assert_heard(result, [SPEAKERS, HEADSET])
        self.assert_goes_on(result, SPEAKERS, HEADSET)

    def test_a_change_of_output_in_the_last_200_ms_is_heard_whole_on_the_new_one(self):
        for name in ("default changed in the tail", "default changed in the knock's tail"):
            with self.subTest(name):
                result = self.case(name)
                self.assert_heard(result, [SPEAKERS])
                self.assert_heard_whole(result, HEADSET, repeat=0)
                self.assert_closed(result)

    def test_notifications_at_awkward_moments(self):
        for name, ends_on in (("default changed during Initialize", HEADSET),
                              ("invalidated between GetCurrentPadding and GetBuffer", SPEAKERS)):
            with self.subTest(name):
                result = self.case(name)
                self.assertEqual(result["device"], "wasapi")
                self.assert_heard_whole(result, ends_on)
                self.assert_closed(result)

    def test_engines_in_other_formats_and_engines_that_do_not_convert(self):
        for name in ("mix 44.1 kHz 16-bit", "mix 6 channels", "mix float, no conversion",
                     "mix 6 channels, no conversion"):
            with self.subTest(name):
                self.assert_heard(self.case(f"mix format: {name}"), [SPEAKERS, SPEAKERS])

    def test_a_refused_format_falls_back_for_that_format_only(self):
        result = self.case("refused format")
        self.assertTrue(result["refusedOpened"] and result["refusedOnWaveOut"], result)
        self.assertTrue(result["takenOpened"] and result["takenOnWasapi"], result)

    def test_no_output_at_start_up_then_one(self):
        self.assert_heard(self.case("no output, then one"), [None, HEADSET])

    def test_a_knock_soon_after_an_opening_that_found_no_endpoint_is_heard(self):
        self.assert_heard(self.case("first opening not found"), [None, SPEAKERS])

    def test_the_smallest_period_is_had_on_an_engine_that_mixes_in_float(self):
        result = self.case("3 ms period")
        self.assertGreaterEqual(result["lowLatencyStreams"], 1, "IAudioClient3's stream")
        self.assert_heard(result, [0, 0, 0])

    def test_the_default_period_never_runs_dry_with_the_worst_costs(self):
        for name in ("default period", "default period, worst costs"):
            with self.subTest(name):
                result = self.case(name)
                self.assert_heard(result, [0, 0, 0])
                self.assertEqual(result["lowLatencyStreams"], 0, result)
                self.assertEqual(result["dryTicks"], 0, result)
                self.assertGreaterEqual(result["minDepth"], PERIOD_US * 48 // 1000, result)

    def test_no_step_of_the_sound_thread_does_two_costly_operations(self):
        # Opening the file, its seek and a piece decoded each in a step of its own, the
        # device topped up between them: the 3 ms stream is never dry with the median costs.
        for name in ("3 ms period", "3 ms period, worst costs", "default period",
                     "default period, worst costs"):
            with self.subTest(name):
                result = self.case(name)
                self.assertEqual(result["mostOperationsInAStep"], 1, result)
                self.assertIn(result["longestStep"], ("open", "seek", "piece"), result)
        self.assertEqual(self.case("3 ms period")["dryTicks"], 0)

    def test_the_engine_period_refused_is_asked_once_per_endpoint(self):
        result = self.case("engine period refused")
        self.assert_heard(result, [SPEAKERS] * 3)
        self.assertEqual(result["engineAsked"], 1, result)


if __name__ == "__main__":
    unittest.main()

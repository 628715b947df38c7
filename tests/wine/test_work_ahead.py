"""The engine's work-ahead thread (tests/win/work_ahead_probe.cpp): work not yet begun is
done by whoever waits for it, dropped work never runs, dropping work under way waits for
it, every piece runs once, and the thread is gone once nothing is left to do."""
import unittest

from harness import bench as benchmod
from harness.program_case import ProgramCase

PROBE = benchmod.WIN_DIR / "work_ahead_probe.exe"
CASES = ("waiter_does_what_has_not_begun", "dropped_work_never_runs",
         "dropping_work_under_way_waits_for_it", "every_piece_once", "no_thread_at_rest")


class WorkAhead(ProgramCase):
    def test_each_case(self):
        result = self.bench.wine(PROBE, timeout=60)
        lines = result.stdout.decode("utf-8", "replace").splitlines()
        for case in CASES:
            with self.subTest(case):
                self.assertIn(f"ok {case}", [line.strip() for line in lines], lines)
        self.assertEqual(result.returncode, 0, lines)


if __name__ == "__main__":
    unittest.main()

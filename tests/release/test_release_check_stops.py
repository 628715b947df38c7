"""tools/release.sh --check stops at the first step that fails, in either of its two builds:
with a stand-in that fails unpacking the commit (tar) or packing the release (release.py),
nothing after that step runs, the second build included, and the failing step is named.
Cheap: cmake is a stand-in too, whose "build" copies the Windows build's binaries, so the
real release.py packs them and the two releases compare the same when nothing fails."""
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WIN_BIN = Path(os.environ.get("SANDALBY_WIN_DIR", ROOT / "build" / "win" / "bin"))
# The time zone each build of --check runs under tells them apart.
FIRST, SECOND = "UTC", "Pacific/Kiritimati"

# Each stand-in logs its call and fails when SANDALBY_PLANTED_FAILURE names it and the
# build's time zone; otherwise it does the real tool's work.
PLANTED = """#!/bin/sh
echo "$TZ {name} $*" >> "$SANDALBY_STANDIN_LOG"
if [ "$SANDALBY_PLANTED_FAILURE" = "{name} $TZ" ]; then
  echo "planted failure of {name}" >&2
  exit 3
fi
"""
DELEGATE = 'exec "{real}" "$@"\n'
# configure: -S <src> -B <build> ...; build: --build <build> ...
FAKE_CMAKE = """case "$1" in
  -S) mkdir -p "$4" && cp "$2/cmake/libpng-source.txt" "$4/libpng-source.txt" ;;
  --build) mkdir -p "$2/bin" && cp "$SANDALBY_WIN_BIN"/Sandalby.exe "$SANDALBY_WIN_BIN"/ExuiKrnln.dll \\
             "$SANDALBY_WIN_BIN"/木鱼.mp3 "$2/bin/" ;;
  *) exec "{real}" "$@" ;;
esac
"""


class ReleaseCheckStops(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="sandalby-release-stops-"))
        cls.clone = cls.work / "Sandalby"
        subprocess.run(["git", "clone", "-q", str(ROOT), str(cls.clone)], check=True)
        cls.standins = cls.work / "bin"
        cls.standins.mkdir()
        for name, body in (("tar", DELEGATE), ("python3", DELEGATE), ("cmake", FAKE_CMAKE)):
            script = cls.standins / name
            script.write_text(PLANTED.format(name=name) + body.format(real=shutil.which(name)))
            script.chmod(0o755)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def check(self, planted=""):
        """release.sh --check with the stand-ins; (result, the stand-ins' calls)."""
        log = self.work / "calls.log"
        log.unlink(missing_ok=True)
        log.touch()
        env = {k: v for k, v in os.environ.items() if k != "TZ"}
        env.update(PATH=f"{self.standins}:{os.environ['PATH']}", SANDALBY_STANDIN_LOG=str(log),
                   SANDALBY_PLANTED_FAILURE=planted, SANDALBY_WIN_BIN=str(WIN_BIN))
        result = subprocess.run([str(self.clone / "tools" / "release.sh"), "--check"], env=env,
                                capture_output=True, text=True, timeout=300)
        return result, [line.split(" ", 2)[:2] for line in log.read_text().splitlines()]

    def test_without_a_failure_both_builds_run_and_compare_the_same(self):
        result, calls = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("DIFFERENT", result.stdout)
        for zone in (FIRST, SECOND):
            self.assertEqual([tool for tz, tool in calls if tz == zone],
                             ["tar", "cmake", "cmake", "python3"], zone)

    def test_a_failing_step_of_either_build_ends_the_check_there(self):
        cases = [  # (planted failure, the stand-ins' calls up to and including it)
            (f"tar {FIRST}", [(FIRST, "tar")]),
            (f"python3 {FIRST}", [(FIRST, "tar"), (FIRST, "cmake"), (FIRST, "cmake"),
                                  (FIRST, "python3")]),
            (f"tar {SECOND}", [(FIRST, "tar"), (FIRST, "cmake"), (FIRST, "cmake"),
                               (FIRST, "python3"), (SECOND, "tar")]),
            (f"python3 {SECOND}", [(FIRST, "tar"), (FIRST, "cmake"), (FIRST, "cmake"),
                                   (FIRST, "python3"), (SECOND, "tar"), (SECOND, "cmake"),
                                   (SECOND, "cmake"), (SECOND, "python3")]),
        ]
        for planted, expected in cases:
            with self.subTest(planted):
                result, calls = self.check(planted)
                self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual([tuple(call) for call in calls], expected, result.stderr)
                self.assertIn(f"planted failure of {planted.split()[0]}", result.stderr)
                self.assertIn("stopped at a failing step", result.stderr)
                self.assertNotIn("Two builds of", result.stdout)


if __name__ == "__main__":
    unittest.main()

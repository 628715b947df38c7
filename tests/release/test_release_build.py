"""tools/release.sh in a clone whose path has spaces and Chinese: a tree with uncommitted
changes is refused in one line; the release builds there, with one line saying that
Debian serves another libpng than the recorded one, and has the same SHA-256 as the two
builds of --check, one of them in a temporary folder elsewhere."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
RECORDED = "1.6.0-0"  # a libpng Debian does not serve


def git(repo, *args, env=None):
    return subprocess.run(["git", "-C", str(repo), *args], check=True, capture_output=True,
                          text=True, env=env).stdout.strip()


class ReleaseBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="sandalby-release-"))
        cls.clone = cls.work / "a folder with spaces 木鱼" / "Sandalby"
        subprocess.run(["git", "clone", "-q", str(ROOT), str(cls.clone)], check=True)
        # Another recorded libpng, committed at the same time as the commit it follows, so
        # the zip (whose times are the commit's) is the same as the original's.
        pin = cls.clone / "cmake" / "libpng-source.txt"
        pin.write_text(re.sub(r"^version .*$", f"version {RECORDED}", pin.read_text(),
                              flags=re.M))
        dates = git(cls.clone, "log", "-1", "--format=%aI %cI").split()
        env = dict(os.environ, GIT_AUTHOR_DATE=dates[0], GIT_COMMITTER_DATE=dates[1],
                   GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@t", GIT_COMMITTER_NAME="t",
                   GIT_COMMITTER_EMAIL="t@t")
        git(cls.clone, "commit", "-qam", "Another recorded libpng", env=env)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def release(self, *args):
        return subprocess.run([str(self.clone / "tools" / "release.sh"), *args],
                              capture_output=True, text=True, timeout=900)

    def test_a_tree_with_uncommitted_changes_is_refused(self):
        readme = self.clone / "README.md"
        kept = readme.read_bytes()
        self.addCleanup(readme.write_bytes, kept)
        readme.write_bytes(kept + b"\nchanged\n")
        shutil.rmtree(self.clone / "build" / "release-tree", ignore_errors=True)
        result = self.release()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertIn("--allow-dirty", result.stderr)
        self.assertFalse((self.clone / "build" / "release-tree").exists(), "nothing built")

    def test_builds_in_a_folder_of_spaces_and_chinese_as_elsewhere_with_another_libpng(self):
        result = self.release()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        served = re.findall(rf"^libpng: Debian now serves (\S+), the release records "
                            rf"{re.escape(RECORDED)} .*$", result.stdout, re.M)
        self.assertEqual(len(served), 1, result.stdout)
        out = self.clone / "build" / "release"
        zip_path = Path(result.stdout.splitlines()[-1])
        self.assertEqual(zip_path.parent, out)
        info = next(out.glob("*-build-info.txt")).read_text()
        self.assertIn(f"version {served[0]}", info, "the libpng it was built with")
        self.assertRegex(info, r"sha256 [0-9a-f]{64} libpng1\.6_.*\.dsc")
        sums = {path.name: subprocess.run(["sha256sum", str(path)], capture_output=True,
                                          text=True, check=True).stdout.split()[0]
                for path in out.iterdir()}

        check = self.release("--check")
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn(str(self.clone), check.stdout, "one of the two builds in the clone")
        self.assertIn("may differ", check.stdout, "why builds on other days may differ")
        same = dict(reversed(line.split()[1:]) for line in check.stdout.splitlines()
                    if line.startswith("  same "))
        for name in (zip_path.name, "SHA256SUMS", next(out.glob("*-build-info.txt")).name):
            self.assertEqual(same.get(name), sums[name], name)


if __name__ == "__main__":
    unittest.main()

"""Where the program finds its engine: beside it, in lib\\ExuiKrnln, or at the path that
C:\\ExuiKrnln.ini or D:\\ExuiKrnln.ini holds; a module that is not the engine counts as none.
Without the engine the program shows one warning per kind of control and ends with exit
code 1, never showing its window; an engine that refuses a control the program needs gets
one message naming it, and exit code 1 too."""
import shutil
import unittest

from harness import bench as benchmod
from harness.engine_helpers import (REFUSING_ENGINE, STUB_ENGINE, assert_one_message_naming,
                                    dialog_texts)
from harness.program_case import ProgramCase

MISSING_TEXT = "程序缺少界面运行库必须依赖的 ExuiKrnln.dll 文件"
ELSEWHERE = "engine-elsewhere"


class EngineLoading(ProgramCase):
    def setUp(self):
        super().setUp()
        self.ini = self.bench.drive_c() / "ExuiKrnln.ini"
        self.addCleanup(self.ini.unlink, missing_ok=True)
        self.program_dir = self.folder("loading")

    # ----- ways to put (or not put) an engine in place
    def nothing(self):
        pass

    def text_file(self):
        (self.program_dir / "ExuiKrnln.dll").write_text("this is not a library\r\n")

    def stub_beside(self):
        shutil.copy2(STUB_ENGINE, self.program_dir / "ExuiKrnln.dll")

    def engine_in_lib(self):
        lib = self.program_dir / "lib" / "ExuiKrnln"
        lib.mkdir(parents=True)
        shutil.copy2(benchmod.ENGINE, lib / "ExuiKrnln.dll")

    def ini_naming(self, windows_path, ending="\r\n", ini=None):
        (ini or self.ini).write_bytes((windows_path + ending).encode("ascii"))

    def engine_elsewhere_by_ini(self, ending):
        shutil.copy2(benchmod.ENGINE, self.folder(ELSEWHERE) / "ExuiKrnln.dll")
        self.ini_naming(f"C:\\{ELSEWHERE}\\ExuiKrnln.dll", ending)

    def drive_d(self):
        """A D: drive for this test: a fresh folder behind the prefix's drive letter."""
        root = self.temp_folder()
        link = self.bench.prefix / "dosdevices" / "d:"
        link.unlink(missing_ok=True)
        link.symlink_to(root)
        self.addCleanup(link.unlink, missing_ok=True)
        return root

    def engine_on_d_by_d_ini(self):
        d = self.drive_d()
        (d / ELSEWHERE).mkdir()
        shutil.copy2(benchmod.ENGINE, d / ELSEWHERE / "ExuiKrnln.dll")
        self.ini_naming(f"D:\\{ELSEWHERE}\\ExuiKrnln.dll", ini=d / "ExuiKrnln.ini")

    def refusing_beside(self):
        shutil.copy2(REFUSING_ENGINE, self.program_dir / "ExuiKrnln.dll")

    def install(self, *setups):
        exe = self.bench.install(self.program_dir, with_engine=False)
        for setup in setups:
            setup()
        return exe

    # ----- what the program does
    def answer_warnings(self, program):
        """Presses Enter on each warning as it comes; returns how many came before the
        program ended, and whether its window was ever seen visible."""
        boxes, window_seen, answered = 0, False, set()

        def next_box_or_end():
            nonlocal window_seen
            windows = self.bench.windows("")
            window_seen = window_seen or any(
                w["class"] == benchmod.WINDOW_CLASS and w["visible"] for w in windows)
            found = [w for w in windows if w["class"] == "#32770" and w["title"] == "Warning"
                     and w["visible"] and w["hwnd"] not in answered]
            if found:
                return found[0]
            return "ended" if not program.running() else None

        while True:
            box = self.bench.wait_until(next_box_or_end, timeout=15, interval=0.1,
                                        what=f"warning {boxes + 1} or the program's end")
            if box == "ended":
                return boxes, window_seen
            if boxes == 0:
                self.assertOneWarning()
            boxes += 1
            answered.add(box["hwnd"])
            self.bench.key("Return")

    def assertOneWarning(self):
        dialogs = [d for d in dialog_texts(self.bench, "Warning") if d["visible"]]
        self.assertEqual(len(dialogs), 1, "one warning at a time")
        children = dialogs[0]["children"]
        self.assertIn(MISSING_TEXT, [c["text"] for c in children])
        self.assertEqual([c["text"] for c in children if c["class"] == "Button"], ["OK"])

    def test_without_a_usable_engine_three_warnings_then_exit_code_1(self):
        cases = [
            ("no engine anywhere", [self.nothing]),
            ("a text file named ExuiKrnln.dll", [self.text_file]),
            ("a library lacking an export", [self.stub_beside]),
            ("an INI naming a path that does not exist",
             [lambda: self.ini_naming("C:\\nowhere\\ExuiKrnln.dll")]),
            ("an empty INI", [lambda: self.ini_naming("", ending="")]),
            # Only the first 255 bytes count: a longer text names no file.
            ("an INI longer than 255 bytes",
             [lambda: self.ini_naming("C:\\" + "d" * 300 + "\\ExuiKrnln.dll")]),
        ]
        for name, setups in cases:
            with self.subTest(name):
                shutil.rmtree(self.program_dir)
                self.program_dir.mkdir()
                self.ini.unlink(missing_ok=True)
                program = self.bench.start(self.install(*setups))
                boxes, window_seen = self.answer_warnings(program)
                self.assertEqual(boxes, 3, "one warning per kind of control")
                self.assertEqual(program.wait(), 1)
                self.assertFalse(window_seen, "the window never shows without the engine")

    def test_engine_found_in_its_other_places(self):
        cases = [
            ("in lib\\ExuiKrnln beside the program", [self.engine_in_lib]),
            ("past a library lacking an export, in lib\\ExuiKrnln",
             [self.stub_beside, self.engine_in_lib]),
            ("at the INI's path, ending in CR LF", [lambda: self.engine_elsewhere_by_ini("\r\n")]),
            ("at the INI's path, ending in blanks and LF",
             [lambda: self.engine_elsewhere_by_ini("  \t\n\n")]),
            # Whatever follows the first 255 bytes is not read.
            ("at the INI's path, in its first 255 bytes of more",
             [lambda: self.engine_elsewhere_by_ini(" " * 260 + "not part of the path")]),
            ("at the INI's path, past a library lacking an export",
             [self.stub_beside, lambda: self.engine_elsewhere_by_ini("\r\n")]),
            ("at the path D:\\ExuiKrnln.ini holds, C:\\ExuiKrnln.ini missing",
             [self.engine_on_d_by_d_ini]),
        ]
        for name, setups in cases:
            with self.subTest(name):
                shutil.rmtree(self.program_dir)
                self.program_dir.mkdir()
                self.ini.unlink(missing_ok=True)
                shutil.rmtree(self.bench.drive_c() / ELSEWHERE, ignore_errors=True)
                program = self.bench.start(self.install(*setups))
                window = self.bench.wait_window(timeout=15)
                self.assertEqual(window["cwd"].rstrip("\\"), "C:\\loading")
                warnings = [w for w in self.bench.windows("#32770") if w["title"] == "Warning"]
                self.assertEqual(warnings, [], "no warning when the engine is found")
                program.kill()

    def test_engine_refusing_the_fish_one_message_naming_it_then_exit_code_1(self):
        program = self.bench.start(self.install(self.refusing_beside))
        assert_one_message_naming(self, program, "图片框_木鱼")


if __name__ == "__main__":
    unittest.main()

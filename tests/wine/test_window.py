"""MeritWindow's frame, placement, owner and the ways it ends."""
import unittest

from harness import bench as benchmod
from harness.program_case import ProgramCase

WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0x00C00000, 0x00080000, 0x00040000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x00020000, 0x00010000
WS_EX_TOPMOST, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW = 0x8, 0x80, 0x40000


def size(rect):
    return rect[2] - rect[0], rect[3] - rect[1]


class WindowOnStandardDesktop(ProgramCase):
    def test_frame_size_position_and_owner(self):
        program, w = self.start()
        self.assertEqual(size(w["rect"]), (352, 264))
        self.assertEqual(w["rect"][:2], [(1024 - 352) // 2, (768 - 264) // 2])
        self.assertEqual(w["title"], "")
        style, ex = w["style"], w["exStyle"]
        self.assertEqual(style & WS_CAPTION, WS_CAPTION)
        self.assertTrue(style & WS_SYSMENU)
        self.assertTrue(style & WS_MINIMIZEBOX)
        self.assertFalse(style & WS_MAXIMIZEBOX)
        self.assertFalse(style & WS_THICKFRAME, "the frame must not be resizable")
        self.assertFalse(ex & WS_EX_TOPMOST)
        self.assertFalse(ex & (WS_EX_APPWINDOW | WS_EX_TOOLWINDOW))
        self.assertEqual(w["menu"], 0, "no menu bar")
        # No taskbar button: owned by a hidden tool window.
        self.assertNotEqual(w["owner"], 0)
        self.assertTrue(w["ownerExStyle"] & WS_EX_TOOLWINDOW)
        self.assertEqual(w["ownerVisible"], 0)

    def test_escape_close_button_and_alt_f4_end_with_zero(self):
        def escape(w):
            self.focus(w)
            self.bench.key("Escape")

        def close_button(w):
            self.bench.click(w["rect"][2] - 13, w["rect"][1] + 11)

        def alt_f4(w):
            self.focus(w)
            self.bench.key("alt+F4")

        for name, action in [("Escape", escape), ("close button", close_button),
                             ("Alt+F4", alt_f4)]:
            with self.subTest(name):
                program, w = self.start()
                action(w)
                self.assertEqual(program.wait(), 0)
                self.assertEqual(self.bench.windows(), [])

    def test_escape_with_a_modifier_does_not_close(self):
        program, w = self.start()
        self.focus(w)
        self.bench.key("shift+Escape")
        self.bench.key("ctrl+Escape")
        self.assertTrue(program.running())
        self.assertEqual(len(self.bench.windows()), 1)

    def test_current_directory_is_the_program_folder(self):
        # Started from another folder: Wine would otherwise hand the program its folder.
        elsewhere = self.folder("started from here")
        cases = [
            ("folder with spaces and letters outside code pages 936 and 1252", "폴더 โฟลเดอร์ Папка ♥"),
            ("drive root", None),
        ]
        for name, folder_name in cases:
            with self.subTest(name):
                if folder_name:
                    folder = self.folder(folder_name)
                    expected = "C:\\" + folder_name + "\\"
                else:
                    folder = self.bench.drive_c()
                    expected = "C:\\"
                exe = self.bench.install(folder)
                try:
                    program, w = self.start(exe, cwd=elsewhere)
                    self.assertEqual(w["cwd"].rstrip("\\") + "\\", expected)
                    program.kill()
                finally:
                    if not folder_name:
                        for f in (benchmod.EXE.name, benchmod.ENGINE.name, benchmod.SOUND.name):
                            (folder / f).unlink(missing_ok=True)


class WindowOnNarrowDesktop(ProgramCase):
    desktop = (320, 240)

    def test_centred_with_negative_position_and_stored_size(self):
        program, w = self.start()
        self.assertEqual(w["rect"][:2], [int((320 - 352) / 2), int((240 - 264) / 2)])
        self.assertEqual(size(w["rect"]), (352, 264))


if __name__ == "__main__":
    unittest.main()

"""The engine under what could end the program: pictures whose decoding or scaling cannot
be allocated (the export reports a failure instead of letting the exception through, also
with a shared libgcc loaded in the process before the engine), and
handlers that destroy the host's last control or rebind themselves while their event is
delivered."""
import shutil
import unittest

from harness import bench as benchmod
from harness.engine_helpers import CLICK, DOWN, KIT_HOST, HostCase, solid, write_blank_png

ON_PICTURE = (40, 40)
SHARED_LIBGCC = benchmod.WIN_DIR / "libgcc_s_dw2-1.dll"
# A text too long for the string's own buffer: it lives on the heap, and reads back as
# garbage once freed.
HELD_TEXT = "what-the-handler-holds-0123456789-abcdefghijklmnopqrstuvwxyz"


# kit_host under another name, for which Windows fills freed heap memory (a global flag of
# the image): what is read after it was freed then reads as garbage, every time.
CHECKED_HOST = "kit_host_checked.exe"
IMAGE_OPTIONS = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Image File Execution Options"
FREE_AND_TAIL_CHECK = 0x30


class EngineSafety(HostCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        shutil.copy2(cls.host_dir / KIT_HOST.name, cls.host_dir / CHECKED_HOST)
        cls.bench.wine("reg", "add", IMAGE_OPTIONS + "\\" + CHECKED_HOST, "/v", "GlobalFlag",
                       "/t", "REG_DWORD", "/d", FREE_AND_TAIL_CHECK, "/f")

    def setUp(self):
        super().setUp()
        self.park_pointer()
        self.brown = self.picture("brown.png", 80, 80, solid((120, 70, 30, 255)))

    def allocation_failures_fail_alone(self, env=None):
        huge = self.host_dir / "huge.png"
        if not huge.exists():
            write_blank_png(huge, 8192, 8192)  # 64 Mpixels: 256 MiB decoded
        cases = [  # name, picture, box width and height
            ("64-Mpixel picture scaled up to a box of 16384 x 16384", "huge.png", 16384),
            ("small picture scaled to a box of 30000 x 30000", "brown.png", 30000),
        ]
        items = []
        for i, (_, name, side) in enumerate(cases):
            items += ["picture", f"p{i}", f"C:\\{self.host_dir.name}\\{name}", 0, 0, side, side,
                      0, 255, 1]
        items += ["picture", "ok", self.brown, 0, 0, 80, 80, 0, 255, 1]
        run = self.start_host("client", 346, 239, *items, env=env)
        lines = run.lines()
        for i, (name, _, _) in enumerate(cases):
            with self.subTest(name):
                self.assertIn(f"failed p{i}", lines, "the engine refused it")
        self.assertIn("created ok", lines)
        # The host goes on: the good picture hears the pointer.
        run.click(ON_PICTURE)
        run.wait_event("ok", CLICK)
        self.assertTrue(run.program.running())

    def test_pictures_that_cannot_be_allocated_fail_alone(self):
        self.allocation_failures_fail_alone()

    def test_a_shared_libgcc_in_the_process_leaves_the_engine_its_own_unwinder(self):
        # Had the engine handed its unwind tables to the libgcc it found loaded, the
        # allocation's exception would find no handler and end the host.
        shutil.copy2(SHARED_LIBGCC, self.host_dir / SHARED_LIBGCC.name)
        self.allocation_failures_fail_alone(
            env={"KIT_HOST_LOAD_FIRST": f"C:\\{self.host_dir.name}\\{SHARED_LIBGCC.name}"})

    def test_handler_may_destroy_the_hosts_last_control(self):
        run = self.start_host("client", 346, 239,
                              "picture", "only", self.brown, 0, 0, 80, 80, 0, 255, 1,
                              "handler", "only", DOWN - 660, "destroy", "only",
                              exe_name=CHECKED_HOST)
        run.settled_shot()
        run.click(ON_PICTURE)
        run.wait_line("destroyed only")
        lines = run.lines()
        after = lines[lines.index("destroyed only") + 1:]
        # The press's own message still reaches the window once the engine is done.
        run.wait_line("host left up")
        self.assertIn("host left down", run.lines()[lines.index("destroyed only") + 1:],
                      f"the press after the handler; log: {after}")
        # The window, without controls now, still hears the pointer.
        mark = run.lines().count("host left down")
        run.click((200, 150))
        self.bench.wait_until(lambda: run.lines().count("host left down") > mark,
                              what="the next press on the bare window")
        self.assertTrue(run.program.running())

    def test_handler_may_destroy_the_window_and_the_press_still_goes_on_to_it(self):
        run = self.start_host("client", 346, 239,
                              "picture", "only", self.brown, 0, 0, 80, 80, 0, 255, 1,
                              "handler", "only", DOWN - 660, "close", "-")
        run.settled_shot()
        run.click(ON_PICTURE)
        run.wait_line("closing the window")
        # The press goes on to the window's own procedure with the window it came to,
        # though the window is gone by then; then the host ends.
        self.assertEqual(run.program.wait(), 0)
        lines = run.lines()
        after = lines[lines.index("closing the window") + 1:]
        self.assertIn("host left down", after, f"log: {after}")
        self.assertNotIn("host left down to another window", after)

    def test_handler_may_rebind_itself(self):
        run = self.start_host("client", 346, 239,
                              "picture", "fish", self.brown, 0, 0, 80, 80, 0, 255, 1,
                              "handler", "fish", 0, "rebind", HELD_TEXT, exe_name=CHECKED_HOST)
        run.settled_shot()
        run.click(ON_PICTURE)
        line = run.wait_line("rebound ")
        self.assertEqual(line, "rebound " + HELD_TEXT, "the handler's own copy, intact")
        # The next click goes to the handler bound in its place.
        run.move((50, 50))
        run.click(ON_PICTURE)
        self.bench.wait_until(
            lambda: len([e for e in run.events() if e.code == CLICK]) == 2,
            what=f"the second click; log: {run.lines()[-6:]}")
        self.assertEqual([l for l in run.lines() if l.startswith("rebound")], [line])
        self.assertTrue(run.program.running())


if __name__ == "__main__":
    unittest.main()

"""The window's icons at its scale: the task switcher's big icon and the caption's small one
are loaded at the sizes the system asks for at the window's DPI (32 and 16 pixels at 96 dpi,
times dpi / 96), so neither is a smaller frame blown up, and loaded again when the window
is told it now has another DPI (moved to a monitor of another scale). The sizes are those
of the handles WM_GETICON gives, read in the program's own process (tests/win/
window_icons_probe.cpp): Wine cannot read another process's icon."""
import json
import unittest

from harness import bench as benchmod
from harness.program_case import ProgramCase

ICONS_PROBE = benchmod.WIN_DIR / "window_icons_probe.exe"


class IconsAt96dpi(ProgramCase):
    dpi = 96  # the prefix's
    window_dpi = None  # the DPI the window is told it has once it shows, if any

    def test_the_icons_have_the_sizes_of_the_window_dpi(self):
        dpi = self.window_dpi or self.dpi
        expected = {"bigIconSize": [32 * dpi // 96] * 2, "smallIconSize": [16 * dpi // 96] * 2}
        args = [str(self.window_dpi)] if self.window_dpi else []
        result = self.bench.wine(ICONS_PROBE, *args, timeout=60)
        lines = result.stdout.decode("utf-8", "replace").split()
        self.assertTrue(lines, f"the probe printed nothing: {result.stderr[-500:]!r}")
        self.assertEqual(json.loads(lines[-1]), expected, f"at {dpi} dpi")


class IconsAt120dpi(IconsAt96dpi):
    """40 and 20 pixels: the icon has no frame of either size, so both are scaled."""
    dpi = 120


class IconsAt192dpi(IconsAt96dpi):
    dpi = 192


class IconsChangedTo192dpi(IconsAt96dpi):
    """Started at 96 dpi, then told its window has 192."""
    window_dpi = 192


if __name__ == "__main__":
    unittest.main()

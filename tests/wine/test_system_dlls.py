"""The system's DLLs come from the system folder alone: a winmm.dll and an msacm32.dll
left beside the program (a downloads folder) are never loaded, and the knock is heard
whole through the system's. Wine takes its own copy of a system DLL whatever lies beside
the program; told to prefer a native one, as Windows does for a DLL that is not a known
one, it looks where the program's search says, as Windows would."""
import shutil
import sys
import unittest

from harness import bench as benchmod
from harness import continuity as cont

PLANTED = benchmod.WIN_DIR / "planted_system_dll.dll"
NAMES = ("winmm.dll", "msacm32.dll")
# The bench's own overrides, and a native copy of each name first.
PREFER_NATIVE = f"{benchmod.DLL_OVERRIDES};" + ",".join(
    name.removesuffix(".dll") for name in NAMES) + "=n,b"


class SystemDlls(cont.ContinuityCase):
    env = {"WINEDLLOVERRIDES": PREFER_NATIVE}
    planted = ()

    def install_sound(self, sound, name="Downloads"):
        exe = super().install_sound(sound, name)
        for planted in self.planted:
            shutil.copyfile(PLANTED, exe.parent / planted)
        self.program_dir = exe.parent
        return exe

    def test_a_dll_planted_beside_the_program_is_not_loaded_and_the_knock_is_heard(self):
        folder = self.temp_folder()
        wav = cont.sweep_wav(folder / "sweep.wav", 1.5)
        samples = cont.read_wav(wav)
        sound = cont.mp3_of(wav, folder / "sweep.mp3")
        for name in NAMES:
            with self.subTest(name):
                self.planted = (name,)
                program, window = self.start_playing(sound)
                try:
                    # The knock's sound needs both (the MP3 decoded through msacm32, played
                    # through winmm): heard, it was played by DLLs that were loaded.
                    result = self.knock_and_check(window, samples, 1.5)
                    print(f"{name} beside the program: {result}", file=sys.stderr)
                finally:
                    self.stop_program(program)
                loaded = [mark.name for mark in self.program_dir.iterdir()
                          if mark.name.lower().endswith(".loaded")]
                self.assertEqual(loaded, [], "the planted DLL was loaded")
                self.assertTrue(result.continuous, str(result))


if __name__ == "__main__":
    unittest.main()

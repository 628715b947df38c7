"""The release's run-with-wine.sh with stand-ins for what this machine lacks or where a
real boot is not the point (harness.launcher.STAND_INS): newer Wines (WoW64, 64-bit only)
get the prefix they can run Sandalby in, or Wine's own line; a prefix the launcher could
not finish is made again, one of the user's is not touched; a relative XDG_DATA_HOME is
ignored; a DISPLAY with no X server, and folder names Windows paths cannot hold, end in one
line; started with no terminal, its lines also go to the desktop and to a log the menu
entry names; started from a deleted folder, nothing complains; the user README lists
every line the launcher can print."""
import configparser
import os
import pty
import re
import shutil
import subprocess
import unittest
from pathlib import Path

from harness.launcher import (BAD_EXE, PREPARING, LauncherCase, StandInWine, prefix_arch,
                              stand_in_desktop)

LANG = "C.UTF-8"
NEED_32_BIT = "wine32:i386"
CANNOT_TAKE = '"\\|*?<>'  # what Windows paths cannot hold


def free_display(number=87):
    """A display, from `number` on, with no X server: neither its socket nor its lock."""
    while (Path(f"/tmp/.X11-unix/X{number}").exists() or
           Path(f"/tmp/.X{number}-lock").exists()):
        number += 1
    return f":{number}"


class LauncherStandIns(LauncherCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.script = cls.release / "run-with-wine.sh"
        cls.cases = 0

    def fresh(self, name):
        """An empty folder of its own for one case."""
        LauncherStandIns.cases += 1
        folder = self.user.home / f"{name}-{self.cases}"
        folder.mkdir()
        return folder

    def wine(self, kind):
        return StandInWine(self.fresh("wine"), kind)

    def run_with(self, wine, env=None, command=None, cwd=None, desktop=None):
        """Starts the launcher with the stand-in `wine` first on the PATH and a fresh data
        folder (unless `env` names one); returns (exit code, printed lines, complained
        lines, the run)."""
        full_env = {"XDG_DATA_HOME": self.fresh("data"), "PATH": wine.path}
        full_env.update(env or {})
        run = self.user.start(command or [self.script], LANG, cwd=cwd, env=full_env,
                              desktop=desktop)
        code = run.wait(timeout=120)
        return code, run.printed().splitlines(), run.complained().splitlines(), run

    def assert_one_line(self, code, printed, complained, says, printed_before=()):
        self.assertEqual(code, 1, complained)
        self.assertEqual(len(complained), 1, f"one line: {complained}")
        self.assertIn(says, complained[0])
        self.assertEqual(printed, list(printed_before))

    # ----- newer Wines
    def test_a_wow64_wine_gets_a_64_bit_prefix_where_sandalby_starts(self):
        for kind in ("wow64", "wow64 told at its boot"):
            with self.subTest(kind):
                wine = self.wine(kind)
                data = self.fresh("data")
                code, printed, complained, _ = self.run_with(wine, {"XDG_DATA_HOME": data})
                self.assertEqual((code, complained), (0, []))
                self.assertEqual(printed, [PREPARING])
                prefix = data / "sandalby" / "wine"
                self.assertEqual(prefix_arch(prefix), "win64")
                runs = wine.program_runs()
                self.assertEqual([r["WINEARCH"] for r in runs], ["win64", "win64"])
                self.assertIn("syswow64", runs[0]["args"], "the setup runs a 32-bit program")
                self.assertTrue(runs[1]["args"].endswith("/Sandalby.exe"), runs[1])
                if kind == "wow64":
                    self.assertNotIn("win32", [c["WINEARCH"] for c in wine.calls()],
                                     "seen from its folders: no try at a 32-bit prefix")
                # A later start: no setup, straight to the program.
                code, printed, complained, _ = self.run_with(wine, {"XDG_DATA_HOME": data})
                self.assertEqual((code, printed, complained), (0, [], []))
                self.assertEqual(len(wine.program_runs()), 3)

    def test_a_failed_first_start_quotes_what_wine_said(self):
        code, printed, complained, _ = self.run_with(self.wine("64-bit only"))
        self.assert_one_line(code, printed, complained, BAD_EXE, [PREPARING])
        self.assertNotIn(NEED_32_BIT, complained[0], "no Debian advice for another Wine")

    def test_a_prefix_the_launcher_could_not_finish_is_made_again(self):
        for made_by in ("this launcher", "a launcher before it, which left no mark"):
            with self.subTest(made_by):
                data = self.fresh("data")
                env = {"XDG_DATA_HOME": data}
                code, printed, complained, _ = self.run_with(self.wine("64-bit regardless"),
                                                             env)
                self.assert_one_line(code, printed, complained, NEED_32_BIT, [PREPARING])
                prefix = data / "sandalby" / "wine"
                self.assertEqual(prefix_arch(prefix), "win64", "the Wine made a 64-bit prefix")
                if made_by != "this launcher":
                    (prefix / ".sandalby-made").unlink(missing_ok=True)
                # The 32-bit part installed since: the next start makes the prefix again.
                wine = self.wine("32-bit")
                code, printed, complained, _ = self.run_with(wine, env)
                self.assertEqual((code, printed, complained), (0, [PREPARING], []))
                self.assertEqual(prefix_arch(prefix), "win32")
                self.assertEqual([r["WINEARCH"] for r in wine.program_runs()],
                                 ["win32", "win32"])

    def test_a_prefix_of_the_users_own_that_this_wine_cannot_use_is_refused_and_kept(self):
        for arch, kind in (("win64", "32-bit"), ("win32", "wow64")):
            with self.subTest(arch=arch, wine=kind):
                prefix = self.fresh("own-prefix")
                (prefix / "system.reg").write_text(f"WINE REGISTRY Version 2\n\n#arch={arch}\n")
                (prefix / "their-file").write_text("kept")
                wine = self.wine(kind)
                code, printed, complained, _ = self.run_with(wine,
                                                             {"SANDALBY_WINEPREFIX": prefix})
                self.assert_one_line(code, printed, complained,
                                     f"holds a {arch[3:]}-bit Wine prefix")
                self.assertIn(str(prefix), complained[0])
                self.assertEqual((prefix / "their-file").read_text(), "kept")
                self.assertEqual(wine.program_runs(), [])

    def test_a_prefix_the_launcher_made_for_an_older_wine_is_made_again_for_wow64(self):
        data = self.fresh("data")
        env = {"XDG_DATA_HOME": data}
        code, printed, _, _ = self.run_with(self.wine("32-bit"), env)
        self.assertEqual((code, printed), (0, [PREPARING]))
        # Wine upgraded to a WoW64 build.
        wine = self.wine("wow64")
        code, printed, complained, _ = self.run_with(wine, env)
        self.assertEqual((code, printed, complained), (0, [PREPARING], []))
        self.assertEqual(prefix_arch(data / "sandalby" / "wine"), "win64")
        self.assertEqual([r["WINEARCH"] for r in wine.program_runs()], ["win64", "win64"])

    def test_a_relative_xdg_data_home_is_ignored(self):
        home, cwd = self.fresh("home"), self.fresh("cwd")
        wine = self.wine("32-bit")
        code, printed, complained, _ = self.run_with(
            wine, {"HOME": home, "XDG_DATA_HOME": "relative/data"}, cwd=cwd)
        self.assertEqual((code, printed, complained), (0, [PREPARING], []))
        self.assertEqual(prefix_arch(home / ".local" / "share" / "sandalby" / "wine"), "win32")
        self.assertFalse((cwd / "relative").exists())

    # ----- one line, and no Wine started
    def test_a_display_with_no_x_server_ends_in_one_line(self):
        display = free_display()
        wine = self.wine("32-bit")
        code, printed, complained, _ = self.run_with(wine, {"DISPLAY": display})
        self.assert_one_line(code, printed, complained, f"cannot open display {display}")
        self.assertEqual(wine.program_runs(), [])

    def test_a_folder_name_windows_paths_cannot_hold_ends_in_one_line(self):
        for char in CANNOT_TAKE:
            for where in ("the program's folder", "the prefix folder"):
                with self.subTest(char=char, where=where):
                    folder = self.fresh("names") / f"Sandalby {char} copy"
                    env, command = {}, None
                    if where == "the prefix folder":
                        env["SANDALBY_WINEPREFIX"] = folder
                    else:
                        folder.mkdir()
                        shutil.copy(self.script, folder)
                        command = ["sh", folder / "run-with-wine.sh"]
                    wine = self.wine("32-bit")
                    code, printed, complained, _ = self.run_with(wine, env, command)
                    self.assert_one_line(code, printed, complained, str(folder))
                    self.assertEqual(wine.program_runs(), [])
                    self.assertFalse(folder.exists() and where == "the prefix folder")

    # ----- no terminal: the desktop shows it
    def run_in_a_terminal(self, env):
        """The launcher with its output on a terminal; returns (exit code, what showed)."""
        main, side = pty.openpty()
        full_env = dict(self.user.env(LANG), PATH=f"{self.user.desktop_bin}:{os.environ['PATH']}")
        full_env.update(env)
        popen = subprocess.Popen([str(self.script)], env=full_env, stdin=subprocess.DEVNULL,
                                 stdout=side, stderr=side)
        os.close(side)
        shown = b""
        while True:
            try:
                chunk = os.read(main, 4096)
            except OSError:  # the terminal's other side closed
                break
            if not chunk:
                break
            shown += chunk
        os.close(main)
        return popen.wait(timeout=60), shown.decode("utf-8", "replace")

    def test_with_no_terminal_its_lines_show_on_the_desktop_and_in_the_entrys_log(self):
        data, notified = self.fresh("data"), self.fresh("desktop") / "notified.txt"
        terminal_display = free_display()
        display = free_display(int(terminal_display[1:]) + 1) + ".0"
        code, shown = self.run_in_a_terminal({"DISPLAY": terminal_display,
                                              "XDG_DATA_HOME": str(data),
                                              "SANDALBY_NOTIFIED": str(notified)})
        self.assertEqual(code, 1)
        self.assertIn(f"cannot open display {terminal_display}", shown)

        env = {"XDG_DATA_HOME": data, "SANDALBY_NOTIFIED": notified}
        code, _, complained, _ = self.run_with(self.wine("32-bit"), dict(env, DISPLAY=display))
        self.assertEqual((code, len(complained)), (1, 1))
        self.assertIn(display, complained[0])
        calls = self.bench.wait_until(lambda: self.user.notified(notified), timeout=30,
                                      what="a notification")
        self.assertEqual(calls, [("critical", complained[0])],
                         "the failure, and nothing of the start in a terminal")
        log = data / "sandalby" / "launcher.log"
        self.assertEqual([line.split(" ", 2)[2] for line in log.read_text().splitlines()],
                         [complained[0]])

        code, printed, _, _ = self.run_with(self.wine("wow64"), env)
        self.assertEqual((code, printed), (0, [PREPARING]))
        self.bench.wait_until(lambda: len(self.user.notified(notified)) == 2, timeout=30,
                              what="a second notification")
        self.assertEqual(self.user.notified(notified)[1], ("normal", PREPARING))

        # The menu entry names the log.
        run = self.user.start(["sh", self.script, "--install"], LANG,
                              env={"XDG_DATA_HOME": data})
        self.assertEqual(run.wait(timeout=60), 0, run.complained())
        fields = configparser.ConfigParser(interpolation=None)
        fields.read(data / "applications" / "sandalby.desktop", encoding="utf-8")
        for comment in ("Comment", "Comment[zh_CN]"):
            self.assertIn(str(log), fields["Desktop Entry"][comment])

    def test_with_no_notifier_the_first_dialog_program_installed_shows_the_line(self):
        programs = ["notify-send", "zenity", "kdialog", "xmessage"]
        for rank, program in enumerate(programs[1:], 1):
            with self.subTest(program):
                before = [p for p in programs[:rank] if shutil.which(p)]
                if before:
                    self.skipTest(f"{before[0]} is installed, and comes first")
                notified = self.fresh("desktop") / "notified.txt"
                desktop = stand_in_desktop(self.fresh("desktop-bin"), program)
                code, _, complained, _ = self.run_with(
                    self.wine("32-bit"), {"DISPLAY": free_display(),
                                          "SANDALBY_NOTIFIED": notified}, desktop=desktop)
                self.assertEqual((code, len(complained)), (1, 1))
                calls = self.bench.wait_until(lambda: self.user.notified(notified),
                                              timeout=30, what=f"a {program} dialog")
                self.assertEqual([text.removeprefix("--text=") for _, text in calls],
                                 [complained[0]])

    # ----- smaller
    def test_started_from_a_deleted_folder_only_the_shell_itself_says_so(self):
        gone = self.fresh("gone")
        wine = self.wine("32-bit")
        # The shell that runs the launcher starts in the folder, deleted just before.
        code, printed, complained, _ = self.run_with(
            wine, command=["sh", "-c", 'rmdir -- "$1" && exec sh "$2"', "sh", gone,
                           self.script], cwd=gone)
        self.assertEqual((code, printed), (0, [PREPARING]), complained)
        self.assertLessEqual(len(complained), 1, complained)
        self.assertTrue(all("getcwd" in line for line in complained), complained)
        self.assertEqual(wine.program_runs()[-1]["cwd"], str(self.release.resolve()))

    def test_alsa_is_left_out_only_with_no_sound_card_and_no_alsa_setup_of_ones_own(self):
        system_setups = [Path("/etc/asound.conf")] + sorted(
            Path("/etc/alsa/conf.d").glob("*.conf")) + sorted(
            Path("/usr/share/alsa/alsa.conf.d").glob("*.conf"))
        if list(Path("/dev/snd").glob("pcmC*")) or any(
                path.exists() and "!default" in path.read_text(errors="replace")
                for path in system_setups):
            self.skipTest("this machine has a sound card, or ALSA a default device of its own")
        home = self.fresh("home")
        for setup, alsa_left_out in (("none", True), ("~/.asoundrc", False)):
            with self.subTest(setup):
                if setup == "~/.asoundrc":
                    (home / ".asoundrc").write_text('pcm.!default { type null }\n')
                wine = self.wine("32-bit")
                code, _, complained, _ = self.run_with(wine, {"HOME": home})
                self.assertEqual((code, complained), (0, []))
                overrides = wine.program_runs()[-1]["WINEDLLOVERRIDES"].split(";")
                self.assertEqual("winealsa.drv=d" in overrides, alsa_left_out, overrides)

    def test_the_user_readme_lists_every_line_the_launcher_prints(self):
        script = self.script.read_text(encoding="utf-8")
        # Each line: the texts given to tell, say, problem and fail.
        lines = re.findall(r'\b(?:tell|say|problem|fail) "((?:[^"\\]|\\.)*)"', script)
        lines.append(re.search(r'^need_32_bit="([^"]*)"', script, re.M)[1])
        lines = [line for line in lines if re.sub(r"\$\{?\w+\}?", "", line).strip()]
        self.assertGreaterEqual(len(lines), 15, lines)
        readme = (self.release / "README.txt").read_text(encoding="utf-8")
        for language, part in zip(("Chinese", "English"), readme.split("【English】")):
            # What the README quotes of each line: the text up to its first "...", or
            # on from it.
            quoted = [q for q in re.findall(r'"([^"\n]{6,})"', part)]
            pieces = [piece.strip() for q in quoted for piece in q.split("...")
                      if len(piece.strip()) >= 6]
            for line in lines:
                fixed = re.split(r"\$\{?\w+\}?|\$\(", line.replace('\\"', '"'))
                with self.subTest(language=language, line=line):
                    self.assertTrue(any(piece in part for part in fixed for piece in pieces),
                                    f"the {language} part quotes none of it")


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env bash
# Runs Sandalby under Wine: installs what is missing, builds, prepares the Wine prefix, and
# starts the program on your display. Without a display (no DISPLAY), it runs the program
# on a virtual one, saves a screenshot and says where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" win
prefix=$("$root/tools/wine-prefix.sh")

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting Sandalby (close its window, press Escape or choose 退出 to end it)."
  cd "$root/build/win/bin"
  WINEPREFIX=$prefix WINEDEBUG=-all exec wine Sandalby.exe
fi

shot=$root/build/sandalby-screenshot.png
python3 "$root/tools/run_headless.py" "$shot"
cat <<MSG
No display was set, so Sandalby ran on a virtual one.
A screenshot of it, after one knock on the fish, is in:
  $shot
To see and use the program for real, run this command again from a desktop session
(where DISPLAY is set), or forward X over ssh with 'ssh -X' and run it there.
MSG

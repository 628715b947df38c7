#!/usr/bin/env bash
# Runs Sandalby under Wine: installs what is missing and builds. On your display it starts
# the program as a window of its own through the release's launcher (run-with-wine.sh:
# Sandalby's own ordinary Wine prefix in your data folder, the CJK font, Marlett), so you
# see what a Linux user of the release sees. Without a display (no DISPLAY), it runs the
# program in the test prefix's virtual desktop on a virtual display, saves a screenshot and
# says where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" win

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting Sandalby (close its window, press Escape or choose 退出 to end it)."
  bin=$root/build/win/bin
  install -m 0755 "$root/assets/release/run-with-wine.sh" "$bin/run-with-wine.sh"
  exec "$bin/run-with-wine.sh"
fi

"$root/tools/wine-prefix.sh" >/dev/null
shot=$root/build/sandalby-screenshot.png
python3 "$root/tools/run_headless.py" "$shot"
cat <<MSG
No display was set, so Sandalby ran on a virtual one.
A screenshot of it, after one knock on the fish, is in:
  $shot
To see and use the program for real, run this command again from a desktop session
(where DISPLAY is set), or forward X over ssh with 'ssh -X' and run it there.
MSG

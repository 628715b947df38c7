#!/usr/bin/env bash
# Prepares the Wine prefix that running and testing Sandalby use, inside the build tree:
# a virtual desktop (1024x768), a CJK font for the labels' face, sound through ALSA, no
# crash dialogs. Created once, then reused; prints the prefix's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$root/build/wine/prefix-0}
stamp=$prefix/.sandalby-ready
settings=$root/tools/wine/settings.reg.txt

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$stamp" ] || [ "$settings" -nt "$stamp" ]; then
  mkdir -p "$(dirname "$prefix")"
  [ -f "$prefix/system.reg" ] || wineboot --init >/dev/null 2>&1
  # regedit reads .reg files in UTF-16 LE with a byte-order mark when they hold non-ASCII.
  reg=$prefix/sandalby-settings.reg
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$settings"; } > "$reg"
  wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
  wineserver -w
  touch "$stamp"
fi
echo "$prefix"

#!/usr/bin/env bash
# Prepares the Wine prefix that running and testing Sandalby use, inside the build tree:
# a virtual desktop (1024x768), a CJK font for the labels' face and the menus, Wine's own
# Marlett for the caption buttons, sound through ALSA, no crash dialogs. Created once, then
# reused; its settings are applied again whenever Wine has reset them (Wine rewrites the
# font links when a run under another LANG changes the code page). Prints the prefix's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$root/build/wine/prefix-0}
stamp=$prefix/.sandalby-ready
settings=$root/tools/wine/settings.reg.txt

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
marlett=/usr/share/wine/fonts/marlett.ttf  # Debian's fonts-wine
fonts=$prefix/drive_c/windows/Fonts

# What Wine is known to undo: the font links (system.reg), the face replacement
# (user.reg), and a font file of the prefix's own.
settings_in_place() {
  grep -q '^"Tahoma"=str(7):"wqy-microhei.ttc,WenQuanYi Micro Hei' "$prefix/system.reg" &&
    grep -q '^"Microsoft YaHei"="WenQuanYi Micro Hei"' "$prefix/user.reg" &&
    [ -f "$fonts/marlett.ttf" ]
}

if [ ! -f "$stamp" ] || [ "$settings" -nt "$stamp" ] || ! settings_in_place 2>/dev/null; then
  mkdir -p "$(dirname "$prefix")"
  [ -f "$prefix/system.reg" ] || wineboot --init >/dev/null 2>&1
  mkdir -p "$fonts"
  cp "$marlett" "$fonts/marlett.ttf"
  # regedit reads .reg files in UTF-16 LE with a byte-order mark when they hold non-ASCII.
  reg=$prefix/sandalby-settings.reg
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$settings"; } > "$reg"
  wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
  wineserver -w
  touch "$stamp"
fi
echo "$prefix"

#!/bin/sh
# Runs Sandalby under Wine on Linux. The first run makes a Wine prefix of Sandalby's own
# (an ordinary one, in your data folder) with a Chinese font for the labels and the menu
# and Wine's Marlett for the caption buttons; later runs reuse it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v wine >/dev/null 2>&1; then
  echo "Sandalby needs Wine with its 32-bit part: install it (Debian/Ubuntu: sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine wine32:i386)." >&2
  exit 1
fi

export WINEPREFIX="${XDG_DATA_HOME:-$HOME/.local/share}/sandalby/wine"
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"  # no .NET or HTML installers
export WINEDEBUG="${WINEDEBUG:--all}"

# A CJK font: "file: Family,other names". Well-known faces first, then any.
cjk_font() {
  for family in "WenQuanYi Micro Hei" "Noto Sans CJK SC" "Source Han Sans SC" \
                "WenQuanYi Zen Hei" "Droid Sans Fallback"; do
    line=$(fc-list ":lang=zh:family=$family" file family 2>/dev/null | head -n 1)
    if [ -n "$line" ]; then echo "$line"; return; fi
  done
  fc-list ':lang=zh' file family 2>/dev/null | grep -vi mono | head -n 1
}

# A REG_MULTI_SZ value of one string, as .reg files write it: hex(7):77,00,...
multi_sz() {
  printf '%s\0\0' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 |
    tr -s ' \n' ',,' | sed 's/^,//; s/,$//'
}

setup() {
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
  fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for marlett in /usr/share/wine/fonts/marlett.ttf /usr/share/wine/wine/fonts/marlett.ttf \
                 /opt/wine-stable/share/wine/fonts/marlett.ttf; do
    if [ -f "$marlett" ]; then cp "$marlett" "$fonts/marlett.ttf"; break; fi
  done
  reg="$WINEPREFIX/sandalby.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    if [ -n "$line" ]; then
      link=$(multi_sz "$file,$family")
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      printf '"微软雅黑"="%s"\r\n"Microsoft YaHei"="%s"\r\n\r\n' "$family" "$family"
      printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
      for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
        printf '"%s"=hex(7):%s\r\n' "$face" "$link"
      done
    fi
  } > "$reg.txt"
  # regedit reads a file with non-ASCII text in UTF-16 LE with a byte-order mark.
  { printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$reg.txt"; } > "$reg"
  wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.sandalby-ready"
}

line=$(cjk_font)
file="" family=""
if [ -n "$line" ]; then
  file=$(basename "${line%%: *}")
  family=${line#*: }
  family=${family%%,*}
else
  echo "No Chinese font found, so the labels and the menu show boxes: install one (Debian/Ubuntu: sudo apt install fonts-wqy-microhei)." >&2
fi
# Made once; made again when the font links are gone (Wine rewrites them when the
# language's code page changes).
if [ ! -f "$WINEPREFIX/.sandalby-ready" ] ||
   { [ -n "$line" ] && ! grep -qF "\"Tahoma\"=str(7):\"$file,$family" "$WINEPREFIX/system.reg"; }; then
  setup
fi

cd "$here"
exec wine "$here/Sandalby.exe"

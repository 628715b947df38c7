#!/bin/sh
# Runs Sandalby under Wine on Linux. The first run makes a Wine prefix of Sandalby's own
# (an ordinary one, in your data folder) with a Chinese font for the labels and the menu
# and Wine's Marlett for the caption buttons; later runs reuse it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
launcher_version=2  # raise when the setup below writes something new

if ! command -v wine >/dev/null 2>&1; then
  echo "Sandalby needs Wine with its 32-bit part: install it (Debian/Ubuntu: sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine wine32:i386)." >&2
  exit 1
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/sandalby"
export WINEPREFIX="$data/wine"
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"  # no .NET or HTML installers
export WINEDEBUG="${WINEDEBUG:--all}"
stamp="$WINEPREFIX/.sandalby-setup"          # what the setup wrote
locale_seen="$WINEPREFIX/.sandalby-locale"   # the locale the font links were last checked in
setup_log="$WINEPREFIX/sandalby-setup.log"   # one line per setup
fonts="$WINEPREFIX/drive_c/windows/Fonts"

# A CJK font: "file: Family,other names". Well-known faces first, then any. Asked in the
# C locale, so the family comes back by its English name whatever the user's language.
cjk_font() {
  for family in "WenQuanYi Micro Hei" "Noto Sans CJK SC" "Source Han Sans SC" \
                "WenQuanYi Zen Hei" "Droid Sans Fallback"; do
    line=$(LC_ALL=C FC_LANG=en fc-list ":lang=zh:family=$family" file family 2>/dev/null | head -n 1)
    if [ -n "$line" ]; then echo "$line"; return; fi
  done
  LC_ALL=C FC_LANG=en fc-list ':lang=zh' file family 2>/dev/null | grep -vi mono | head -n 1
}

# A REG_MULTI_SZ value of one string, as .reg files write it: hex(7):77,00,...
multi_sz() {
  printf '%s\0\0' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 |
    tr -s ' \n' ',,' | sed 's/^,//; s/,$//'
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
wanted=$(printf 'launcher %s\nfont file %s\nfont family %s' "$launcher_version" "$file" "$family")
# Wine picks its code page from these; a new one makes it rewrite the font links.
current_locale=$(printf '%s|%s' "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" "${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}")

stamp_matches() {
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && [ -f "$fonts/marlett.ttf" ]
}

# Wine rewrites the links of Tahoma and Microsoft Sans Serif when the locale's code page
# changes. It writes non-ASCII text escaped, so the checks look for the font file's name
# only, and only when that name is plain ASCII. This one reads the prefix's registry file,
# which Wine writes when its last program ends.
links_in_place() {
  [ -z "$file" ] && return 0
  printf '%s' "$file" | LC_ALL=C grep -q '[^ -~]' && return 0
  LC_ALL=C grep -qF "\"Tahoma\"=str(7):\"$file," "$WINEPREFIX/system.reg" 2>/dev/null
}

# The links as Wine has them now, after taking this locale's code page: a Wine program
# started under it makes Wine reset them first if that code page is new.
links_in_place_now() {
  [ -z "$file" ] && return 0
  printf '%s' "$file" | LC_ALL=C grep -q '[^ -~]' && return 0
  wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma 2>/dev/null 9>&- | LC_ALL=C grep -qF "$file,"
}

ready() {
  stamp_matches && links_in_place && [ -f "$locale_seen" ] &&
    [ "$(cat "$locale_seen")" = "$current_locale" ]
}

setup() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing Wine for Sandalby, about half a minute the first time…"
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 9>&- || true
    wineserver -w 9>&-
  fi
  mkdir -p "$fonts"
  for marlett in /usr/share/wine/fonts/marlett.ttf /usr/share/wine/wine/fonts/marlett.ttf \
                 /opt/wine-stable/share/wine/fonts/marlett.ttf; do
    if [ -f "$marlett" ]; then cp -f "$marlett" "$fonts/marlett.ttf"; break; fi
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
  wine regedit /S "$(winepath -w "$reg" 9>&-)" >/dev/null 2>&1 9>&-
  printf '%s\n' "$wanted" > "$stamp.new" && mv -f "$stamp.new" "$stamp"
  echo "set up: launcher $launcher_version, $file, $family, locale $current_locale" >> "$setup_log"
}

# Only the first start sets up; one started meanwhile waits for it, then finds it done.
# A start under another locale, or while Wine has not yet written down what it holds,
# asks Wine itself and sets up again only if the links are really gone.
prepare() {
  if ! stamp_matches || ! links_in_place_now; then
    setup
  fi
  printf '%s\n' "$current_locale" > "$locale_seen.new" && mv -f "$locale_seen.new" "$locale_seen"
}

# The lock's descriptor is closed for every Wine command under it: the wineserver they
# start outlives this script and would hold the lock for as long as Sandalby runs.
if ! ready; then
  mkdir -p "$data"
  if command -v flock >/dev/null 2>&1; then
    exec 9>"$data/wine.lock"
    flock 9
  fi
  ready || prepare
  exec 9>&-
fi

cd "$here"
exec wine "$here/Sandalby.exe"

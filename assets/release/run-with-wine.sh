#!/bin/sh
# Runs Sandalby under Wine on Linux. The first run makes a Wine prefix of Sandalby's own
# (an ordinary one, in your data folder) with a Chinese font for the labels and the menu
# and Wine's Marlett for the caption buttons; later runs reuse it.
#   run-with-wine.sh --install    adds Sandalby to your desktop's menu (your data folder)
#   run-with-wine.sh --uninstall  removes exactly what --install wrote
# SANDALBY_WINEPREFIX=/some/folder chooses another folder for the prefix.
set -eu
unset CDPATH  # cd would print the folder it found
launcher_version=3  # raise when the setup below writes something new

# This script's own path with every link resolved, so a link to it (in ~/bin, say) runs the
# program beside the script itself.
resolved() {
  if target=$(readlink -f -- "$1" 2>/dev/null) && [ -n "$target" ]; then
    printf '%s\n' "$target"; return
  fi
  path=$1 hops=0
  while [ -L "$path" ] && [ $hops -lt 40 ]; do
    target=$(readlink -- "$path")
    case $target in
      /*) path=$target ;;
      *) path=$(dirname -- "$path")/$target ;;
    esac
    hops=$((hops + 1))
  done
  printf '%s\n' "$path"
}
self=$0
case $self in
  */*) ;;
  *) [ -f "$self" ] && self=./$self || self=$(command -v -- "$self") ;;  # sh run-with-wine.sh
esac
self=$(resolved "$self")
here=$(cd -P -- "$(dirname -- "$self")" && pwd -P)
self=$here/$(basename -- "$self")

fail() {  # one line saying what to do, and out
  printf '%s\n' "$1" >&2
  exit 1
}

# The data folder: XDG_DATA_HOME, else ~/.local/share; an unset HOME is the account's.
if [ -z "${HOME:-}" ]; then
  HOME=$(getent passwd "$(id -u)" 2>/dev/null | cut -d: -f6) || HOME=""
  [ -n "$HOME" ] && export HOME
fi
data_home=${XDG_DATA_HOME:-${HOME:+$HOME/.local/share}}

# ----- the menu entry
app_id=sandalby
entry_file() { printf '%s\n' "$data_home/applications/$app_id.desktop"; }
icon_target() {  # where a shipped icon (icons/48x48.png) goes in the hicolor theme
  printf '%s\n' "$data_home/icons/hicolor/$(basename -- "$1" .png)/apps/$app_id.png"
}
# A desktop entry's Exec argument: in double quotes, with ", `, $ and \ escaped, then the
# value's own escapes (\ doubled) and % doubled.
exec_argument() {
  printf '"%s"' "$(printf '%s' "$1" | sed 's/[\\"`$]/\\&/g')" | sed 's/\\/\\\\/g; s/%/%%/g'
}
install_entry() {
  [ -n "$data_home" ] || fail "Neither XDG_DATA_HOME nor HOME is set: set one of them, then run this again."
  for png in "$here"/icons/*.png; do
    [ -f "$png" ] || continue
    target=$(icon_target "$png")
    mkdir -p -- "$(dirname -- "$target")" && cp -f -- "$png" "$target"
  done
  mkdir -p -- "$data_home/applications"
  entry=$(entry_file)
  {
    printf '[Desktop Entry]\nType=Application\nVersion=1.0\nName=Sandalby\n'
    printf 'Name[zh_CN]=电子木鱼\nComment=An electronic wooden fish: click it to knock\n'
    printf 'Comment[zh_CN]=电子木鱼：点一下，功德 +1\n'
    printf 'Exec=sh %s\n' "$(exec_argument "$self")"
    printf 'Icon=%s\nTerminal=false\nCategories=Game;Amusement;\n' "$app_id"
    printf 'StartupWMClass=sandalby.exe\n'
  } > "$entry.new"
  mv -f -- "$entry.new" "$entry"
  echo "Sandalby is in your menu: $entry"
}
uninstall_entry() {
  [ -n "$data_home" ] || fail "Neither XDG_DATA_HOME nor HOME is set: set one of them, then run this again."
  rm -f -- "$(entry_file)"
  for png in "$here"/icons/*.png; do
    [ -f "$png" ] || continue
    target=$(icon_target "$png")
    rm -f -- "$target"
    # The theme's folders go too once empty, up to the data folder.
    rmdir -- "$(dirname -- "$target")" "$(dirname -- "$(dirname -- "$target")")" 2>/dev/null || true
  done
  rmdir -- "$data_home/icons/hicolor" "$data_home/icons" "$data_home/applications" 2>/dev/null || true
  echo "Sandalby is out of your menu."
}
case ${1:-} in
  --install) install_entry; exit 0 ;;
  --uninstall) uninstall_entry; exit 0 ;;
  "") ;;
  *) fail "Usage: run-with-wine.sh [--install | --uninstall]" ;;
esac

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

# ----- what must be there before anything else, one line each
missing=0
line=$(cjk_font)
file="" family=""
if [ -n "$line" ]; then
  file=$(basename -- "${line%%: *}")
  family=${line#*: }
  family=${family%%,*}
else
  echo "No Chinese font found, so the labels and the menu would show boxes: install one (Debian/Ubuntu: sudo apt install fonts-wqy-microhei)." >&2
  missing=1
fi
if ! command -v wine >/dev/null 2>&1; then
  echo "Sandalby needs Wine with its 32-bit part: install it (Debian/Ubuntu: sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine wine32:i386)." >&2
  missing=1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: Sandalby needs a desktop session (DISPLAY is not set). Start it from your desktop, or over ssh with ssh -X." >&2
  missing=1
fi
if [ -n "${SANDALBY_WINEPREFIX:-}" ]; then
  case $SANDALBY_WINEPREFIX in
    /*) prefix=$SANDALBY_WINEPREFIX ;;
    *) prefix=$(pwd -P)/$SANDALBY_WINEPREFIX ;;
  esac
elif [ -n "$data_home" ]; then
  prefix=$data_home/sandalby/wine
else
  echo "Neither XDG_DATA_HOME nor HOME is set: set one, or choose the folder for Sandalby's Wine with SANDALBY_WINEPREFIX=/some/folder." >&2
  exit 1
fi
# Wine only runs in a folder of your own.
if mkdir -p -- "$prefix" 2>/dev/null && [ -O "$prefix" ] && [ -w "$prefix" ] && [ -x "$prefix" ]; then
  :
else
  echo "Sandalby's Wine folder $prefix is not yours to use (another user's, or a folder you cannot write): choose another: SANDALBY_WINEPREFIX=/some/folder sh run-with-wine.sh" >&2
  missing=1
fi
[ $missing -eq 0 ] || exit 1

export WINEPREFIX="$prefix"
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"  # no .NET or HTML installers
export WINEDEBUG="${WINEDEBUG:--all}"
stamp="$WINEPREFIX/.sandalby-setup"          # what the setup wrote, and from what
setup_log="$WINEPREFIX/sandalby-setup.log"   # one line per setup
fonts="$WINEPREFIX/drive_c/windows/Fonts"
wine_version=$(wine --version 2>/dev/null || echo unknown)

# Wine's Marlett (the caption buttons), from the Wine that runs: beside its own program
# (Debian's /usr, WineHQ's /opt/wine-*), else where fontconfig knows it. Not required.
marlett_font() {
  wine_bin=$(dirname -- "$(resolved "$(command -v wine)")")
  for candidate in "$wine_bin/../share/wine/fonts/marlett.ttf" \
                   /usr/share/wine/fonts/marlett.ttf /usr/share/wine/wine/fonts/marlett.ttf \
                   /opt/wine-*/share/wine/fonts/marlett.ttf; do
    if [ -f "$candidate" ]; then resolved "$candidate"; return; fi
  done
  fc-list ':family=Marlett' file 2>/dev/null | sed -n '1s/: *$//p'
}

marlett=$(marlett_font)
# What the setup depends on, and nothing else: not the locale (the font is named where
# Wine leaves it alone whatever the code page).
wanted=$(printf 'launcher %s\nfont file %s\nfont family %s\nwine %s\nmarlett %s' \
  "$launcher_version" "$file" "$family" "$wine_version" "${marlett:+found}")

ready() {
  [ -f "$stamp" ] && [ "$(cat -- "$stamp")" = "$wanted" ]
}

# A REG_MULTI_SZ value of one string, as .reg files write it: hex(7):77,00,...
multi_sz() {
  printf '%s\0\0' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 |
    tr -s ' \n' ',,' | sed 's/^,//; s/,$//'
}

need_32_bit="Sandalby needs Wine's 32-bit part, which this Wine lacks: install it (Debian/Ubuntu: sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine32:i386)."

# The lock's descriptor is closed for every Wine command under it: the wineserver they
# start outlives this script and would hold the lock for as long as Sandalby runs.
setup() {
  boot_log="$WINEPREFIX/.sandalby-wineboot.log"
  fresh=0
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    fresh=1
    echo "Preparing Wine for Sandalby, about half a minute the first time…"
    # A Wine without its 32-bit part fails here, at its first start in a 32-bit prefix.
    if ! wine wineboot --init >"$boot_log" 2>&1 9>&- ||
       ! wineserver -w 9>&- || [ ! -f "$WINEPREFIX/system.reg" ]; then
      fail "$need_32_bit"
    fi
  fi
  if ! LC_ALL=C grep -q '^#arch=win32' "$WINEPREFIX/system.reg"; then
    [ $fresh -eq 0 ] || fail "$need_32_bit"  # it made a 64-bit one regardless
    fail "Sandalby's Wine folder $WINEPREFIX holds a 64-bit Wine prefix, which cannot run it: remove that folder, or choose another: SANDALBY_WINEPREFIX=/some/folder sh run-with-wine.sh"
  fi
  mkdir -p -- "$fonts"
  [ -n "$marlett" ] && cp -f -- "$marlett" "$fonts/marlett.ttf"
  reg="$WINEPREFIX/drive_c/sandalby-setup.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    if [ -n "$line" ]; then
      # Face replacements, which Wine never rewrites: the labels' face, and SimSun, which
      # Wine links the system's faces (Tahoma, the menus' MS Shell Dlg) to in every code
      # page. The font links themselves Wine rewrites at each change of code page.
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      for face in "微软雅黑" "Microsoft YaHei" "SimSun" "宋体"; do
        printf '"%s"="%s"\r\n' "$face" "$family"
      done
      printf '\r\n'
    fi
  } > "$reg.txt"
  # regedit reads a file with non-ASCII text in UTF-16 LE with a byte-order mark.
  { printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$reg.txt"; } > "$reg"
  rm -f -- "$reg.txt"
  if ! wine regedit /S 'C:\sandalby-setup.reg' >"$boot_log" 2>&1 9>&-; then
    fail "$need_32_bit"
  fi
  rm -f -- "$reg" "$boot_log"
  printf '%s\n' "$wanted" > "$stamp.new" && mv -f -- "$stamp.new" "$stamp"
  echo "set up: launcher $launcher_version, $file, $family, $wine_version, marlett ${marlett:-none}" >> "$setup_log"
}

# Only the first start sets up; one started meanwhile says that it waits, then finds it done.
if ! ready; then
  if command -v flock >/dev/null 2>&1; then
    exec 9>"$WINEPREFIX/.sandalby-lock"
    if ! flock -n 9; then
      echo "Waiting for Wine to be prepared by another start…"
      flock 9
    fi
  fi
  ready || setup
  exec 9>&-
fi

cd -- "$here"
exec wine "$here/Sandalby.exe"

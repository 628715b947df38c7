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

# Started from a folder since deleted, every shell started below (Wine's own scripts) would
# complain that it cannot find it: remember whether it is there, then stand somewhere that is.
start_folder=$(pwd -P 2>/dev/null) || start_folder=""  # dash's pwd: nothing, and success
[ -n "$start_folder" ] && [ -d "$start_folder" ] || { start_folder=""; cd /; }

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

# The data folder: XDG_DATA_HOME when absolute (a relative one is to be ignored), else
# ~/.local/share; an unset HOME is the account's.
if [ -z "${HOME:-}" ]; then
  HOME=$(getent passwd "$(id -u)" 2>/dev/null | cut -d: -f6) || HOME=""
  [ -n "$HOME" ] && export HOME
fi
case ${XDG_DATA_HOME:-} in
  /*) data_home=$XDG_DATA_HOME ;;
  *) data_home=${HOME:+$HOME/.local/share} ;;
esac

# ----- what it says
# Started from the menu there is no terminal: each line is also shown on the desktop (the
# first notifier or dialog program found) and kept in a log that the menu entry names.
launcher_log=${data_home:+$data_home/sandalby/launcher.log}
if [ -t 1 ] || [ -t 2 ]; then terminal=1; else terminal=0; fi
on_desktop() {  # kind (info or error), line
  [ $terminal -eq 0 ] || return 0
  if [ -n "$launcher_log" ]; then
    { mkdir -p -- "$(dirname -- "$launcher_log")" &&
      printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$2" >> "$launcher_log"; } 2>/dev/null || true
  fi
  # In the background: a dialog waits for its button, a notifier for a session bus.
  if command -v notify-send >/dev/null 2>&1; then
    if [ "$1" = error ]; then urgency=critical; else urgency=normal; fi
    notify-send --app-name=Sandalby --urgency=$urgency Sandalby "$2" &
  elif command -v zenity >/dev/null 2>&1; then
    zenity "--$1" --title=Sandalby --no-markup --text="$2" &
  elif command -v kdialog >/dev/null 2>&1; then
    if [ "$1" = error ]; then kdialog --title Sandalby --error "$2" &
    else kdialog --title Sandalby --passivepopup "$2" 20 & fi
  elif command -v xmessage >/dev/null 2>&1; then
    if [ "$1" = error ]; then xmessage -center "$2" &
    else xmessage -center -timeout 20 "$2" & fi
  fi </dev/null >/dev/null 2>&1 9>&-
}
say() {  # a line of progress
  printf '%s\n' "$1"
  on_desktop info "$1"
}
problem() {  # one line saying what to do
  printf '%s\n' "$1" >&2
  on_desktop error "$1"
}
tell() {  # a line for whoever runs --install or --uninstall, in a terminal
  printf '%s\n' "$1"
}
fail() {  # one line saying what to do, and out
  problem "$1"
  exit 1
}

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
# A desktop entry's string value: its own escapes.
entry_string() {
  printf '%s' "$1" | sed 's/\\/\\\\/g'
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
  log=$(entry_string "$launcher_log")
  {
    printf '[Desktop Entry]\nType=Application\nVersion=1.0\nName=Sandalby\n'
    printf 'Name[zh_CN]=电子木鱼\nComment=An electronic wooden fish: click it to knock (messages: %s)\n' "$log"
    printf 'Comment[zh_CN]=电子木鱼：点一下，功德 +1（消息：%s）\n' "$log"
    printf 'Exec=sh %s\n' "$(exec_argument "$self")"
    printf 'Icon=%s\nTerminal=false\nCategories=Game;Amusement;\n' "$app_id"
    printf 'StartupWMClass=sandalby.exe\n'
  } > "$entry.new"
  mv -f -- "$entry.new" "$entry"
  tell "Sandalby is in your menu: $entry"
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
  tell "Sandalby is out of your menu."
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

# Whether an X server listens at DISPLAY. A local display is a socket (in the file system,
# or abstract: both show in /proc/net/unix); a remote one only X itself can say.
display_answers() {
  case ${DISPLAY#unix} in
    :*)
      number=${DISPLAY#*:}; number=${number%%.*}
      case $number in ''|*[!0-9]*) return 1 ;; esac  # no display number: nothing to ask
      socket=/tmp/.X11-unix/X$number
      # The list holds this network namespace's sockets only; a socket file bound in from
      # outside (a container's /tmp/.X11-unix) answers too.
      { [ -r /proc/net/unix ] && LC_ALL=C grep -q " @\{0,1\}$socket\$" /proc/net/unix; } ||
        [ -S "$socket" ] ;;
    *)
      if command -v xset >/dev/null 2>&1; then xset q >/dev/null 2>&1
      elif command -v xdpyinfo >/dev/null 2>&1; then xdpyinfo >/dev/null 2>&1
      fi ;;
  esac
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
  problem "No Chinese font found, so the labels and the menu would show boxes: install one (Debian/Ubuntu: sudo apt install fonts-wqy-microhei)."
  missing=1
fi
if ! command -v wine >/dev/null 2>&1; then
  problem "Sandalby needs Wine with its 32-bit part: install it (Debian/Ubuntu: sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine wine32:i386)."
  missing=1
fi
if [ -z "${DISPLAY:-}" ]; then
  problem "No display: Sandalby needs a desktop session (DISPLAY is not set). Start it from your desktop, or over ssh with ssh -X."
  missing=1
elif ! display_answers; then
  problem "Sandalby cannot open display $DISPLAY: no X server answers there. Start it from your desktop session, or check DISPLAY (over ssh: ssh -X)."
  missing=1
fi
if [ -n "${SANDALBY_WINEPREFIX:-}" ]; then
  case $SANDALBY_WINEPREFIX in
    /*) prefix=$SANDALBY_WINEPREFIX ;;
    *) [ -n "$start_folder" ] || fail "The folder this was started in no longer exists, so SANDALBY_WINEPREFIX=$SANDALBY_WINEPREFIX leads nowhere: give it as an absolute path."
       prefix=$start_folder/$SANDALBY_WINEPREFIX ;;
  esac
elif [ -n "$data_home" ]; then
  prefix=$data_home/sandalby/wine
else
  fail "Neither XDG_DATA_HOME nor HOME is set: set one, or choose the folder for Sandalby's Wine with SANDALBY_WINEPREFIX=/some/folder."
fi
# Windows paths cannot hold these, and Wine turns them into names nothing can open.
for folder in "$here" "$prefix"; do
  case $folder in
    *[\"\\\|\*\?\<\>]*)
      problem "Wine cannot use the folder $folder: its path holds one of the characters \" \\ | * ? < >, which Windows paths cannot. Rename it, or move Sandalby (or its Wine folder, with SANDALBY_WINEPREFIX) to another."
      missing=1 ;;
  esac
done
[ $missing -eq 0 ] || exit 1
# Wine only runs in a folder of your own.
if mkdir -p -- "$prefix" 2>/dev/null && [ -O "$prefix" ] && [ -w "$prefix" ] && [ -x "$prefix" ]; then
  :
else
  fail "Sandalby's Wine folder $prefix is not yours to use (another user's, or a folder you cannot write): choose another: SANDALBY_WINEPREFIX=/some/folder sh run-with-wine.sh"
fi

# Wine reads file names in the locale's character type: in C or POSIX, a folder named in
# Chinese cannot be opened. Such a path gets a UTF-8 one (the language's own where there is
# one); the locale's other parts stay as they are.
utf8_locale() {
  for candidate in "${1%%[.@]*}.UTF-8" C.UTF-8 C.utf8 en_US.UTF-8; do
    if [ "$(LC_ALL=$candidate locale charmap 2>/dev/null)" = UTF-8 ]; then
      printf '%s\n' "$candidate"; return
    fi
  done
}
charmap=$(locale charmap 2>/dev/null || true)
if [ "$charmap" != UTF-8 ] && printf '%s%s' "$here" "$prefix" | LC_ALL=C grep -q '[^ -~]'; then
  if [ -n "${LC_ALL:-}" ]; then  # it stood for every part: each part keeps its value
    LANG=$LC_ALL
    unset LC_ALL LC_COLLATE LC_MESSAGES LC_MONETARY LC_NUMERIC LC_TIME LC_PAPER LC_NAME \
          LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION
    export LANG
  fi
  LC_CTYPE=$(utf8_locale "${LC_CTYPE:-${LANG:-C}}")
  [ -n "$LC_CTYPE" ] || fail "Wine cannot read the folder names $here and $prefix in this locale, and this system has no UTF-8 locale to read them in: install one (Debian/Ubuntu: sudo apt install locales-all), or move Sandalby to a folder named in ASCII."
  export LC_CTYPE
fi

export WINEPREFIX="$prefix"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"  # no .NET or HTML installers
export WINEDEBUG="${WINEDEBUG:--all}"
stamp="$WINEPREFIX/.sandalby-setup"          # what the setup wrote, and from what
made="$WINEPREFIX/.sandalby-made"            # this launcher made the prefix: its arch
setup_log="$WINEPREFIX/sandalby-setup.log"   # one line per setup
fonts="$WINEPREFIX/drive_c/windows/Fonts"
wine_version=$(wine --version 2>/dev/null || echo unknown)
wine_bin=$(dirname -- "$(resolved "$(command -v wine)")")

# With no sound card and no ALSA setup of one's own, ALSA can only fail, with sixteen lines
# at every start: Wine goes without it (a sound server, if any, comes first anyway).
alsa_has_a_way() {
  for pcm in /dev/snd/pcmC*; do [ -e "$pcm" ] && return 0; done
  [ -n "${ALSA_CONFIG_PATH:-}" ] || [ -f "$HOME/.asoundrc" ] ||
    [ -f "${XDG_CONFIG_HOME:-$HOME/.config}/alsa/asoundrc" ] || [ -f /etc/asound.conf ] ||
    LC_ALL=C grep -qs '!default' /etc/alsa/conf.d/*.conf /usr/share/alsa/alsa.conf.d/*.conf
}
alsa_has_a_way || WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winealsa.drv=d"

# A WoW64 Wine (Wine 9 and later built without a 32-bit Unix part) runs 32-bit programs in
# a 64-bit prefix only, and refuses WINEARCH=win32. A Wine of the older kind has the
# 32-bit part apart, and Sandalby gets a 32-bit prefix.
has_32_bit_unix_part() {
  for folder in "$wine_bin/../lib/wine" "$wine_bin/../lib32/wine" \
                "$wine_bin/../lib/i386-linux-gnu/wine"; do
    [ -d "$folder/i386-unix" ] && return 0
  done
  return 1
}
wine_major=$(printf '%s\n' "$wine_version" | sed -n 's/^wine-\([0-9][0-9]*\).*/\1/p')
if [ "${wine_major:-0}" -ge 9 ] && ! has_32_bit_unix_part; then arch=win64; else arch=win32; fi

# Wine's Marlett (the caption buttons), from the Wine that runs: beside its own program
# (Debian's /usr, WineHQ's /opt/wine-*), else where fontconfig knows it. Not required.
marlett_font() {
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

prefix_arch() {  # win32, win64, or nothing while the prefix is not made
  [ -f "$WINEPREFIX/system.reg" ] || return 0
  LC_ALL=C sed -n 's/^#arch=//p' "$WINEPREFIX/system.reg" | head -n 1
}
made_arch() {
  [ -f "$made" ] && cat -- "$made" || true
}
# A prefix of what this Wine runs Sandalby in; or a 64-bit one this launcher made after the
# Wine's first boot said it was WoW64 (which its folders did not show).
usable() {
  have=$(prefix_arch)
  [ -n "$have" ] && { [ "$have" = "$arch" ] || [ "$have/$(made_arch)" = win64/win64 ]; }
}
ready() {
  [ -f "$stamp" ] && [ "$(cat -- "$stamp")" = "$wanted" ] && usable
}

# A REG_MULTI_SZ value of one string, as .reg files write it: hex(7):77,00,...
multi_sz() {
  printf '%s\0\0' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 |
    tr -s ' \n' ',,' | sed 's/^,//; s/,$//'
}

need_32_bit="Sandalby needs Wine's 32-bit part, which this Wine lacks: install it (Debian/Ubuntu: sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine32:i386)."
boot_log="$WINEPREFIX/.sandalby-wineboot.log"

# What Wine said when a step failed: Debian's hint that its 32-bit part is missing, else
# its own error line.
wine_failed() {
  if LC_ALL=C grep -q 'wine32' "$boot_log" 2>/dev/null; then fail "$need_32_bit"; fi
  # Asked for a 32-bit prefix, it made a 64-bit one: it has no 32-bit part.
  if [ "$WINEARCH" = win32 ] && [ "$(prefix_arch)" = win64 ]; then fail "$need_32_bit"; fi
  said=$(LC_ALL=C grep -i -m 1 -E '^wine: |err:|error|fail|cannot|could not|not supported' \
           "$boot_log" 2>/dev/null || true)
  [ -n "$said" ] || said=$(LC_ALL=C grep -v '^[[:space:]]*$' "$boot_log" 2>/dev/null | tail -n 1 || true)
  fail "Wine could not prepare Sandalby's Wine folder $WINEPREFIX, and said: ${said:-nothing}"
}

# An empty folder, or one this launcher began: made (again) from nothing, as ours.
start_afresh() {
  wineserver -k 9>&- >/dev/null 2>&1 || true
  find "$WINEPREFIX" -mindepth 1 -maxdepth 1 ! -name .sandalby-lock -exec rm -rf -- {} + 9>&-
  printf '%s\n' "$1" > "$made"
}
# Ours: marked so, or the 64-bit prefix that a first start of a launcher before the mark
# was given by a Wine without its 32-bit part (its boot log stays, no setup followed).
ours() {
  [ -f "$made" ] || { [ ! -f "$stamp" ] && [ -f "$boot_log" ] && [ "$(prefix_arch)" = win64 ]; }
}
ours_or_empty() {
  ours || [ -z "$(ls -A -- "$WINEPREFIX" | grep -vx '\.sandalby-lock')" ]
}
boot() {  # arch: makes the prefix
  export WINEARCH=$1
  wine wineboot --init >"$boot_log" 2>&1 9>&- && wineserver -w 9>&- &&
    [ "$(prefix_arch)" = "$1" ]
}

# The lock's descriptor is closed for every Wine command under it: the wineserver they
# start outlives this script and would hold the lock for as long as Sandalby runs.
setup() {
  if ! usable || { [ ! -f "$stamp" ] && ours; }; then
    # Not made yet, or made by this launcher and not finished (or for another Wine).
    if ! ours_or_empty && [ -f "$WINEPREFIX/system.reg" ]; then
      if [ "$(prefix_arch)" = win64 ]; then
        fail "Sandalby's Wine folder $WINEPREFIX holds a 64-bit Wine prefix, which cannot run it: remove that folder, or choose another: SANDALBY_WINEPREFIX=/some/folder sh run-with-wine.sh"
      fi
      fail "Sandalby's Wine folder $WINEPREFIX holds a 32-bit Wine prefix, which this Wine (a WoW64 one) cannot run: remove that folder, or choose another: SANDALBY_WINEPREFIX=/some/folder sh run-with-wine.sh"
    fi
    say "Preparing Wine for Sandalby, about half a minute the first time…"
    ours_or_empty && start_afresh "$arch"
    if ! boot "$arch"; then
      # A WoW64 Wine that the look at its folders missed says so here.
      if [ "$arch" = win32 ] && LC_ALL=C grep -qi 'wow64 mode' "$boot_log" 2>/dev/null; then
        arch=win64
        if ours; then start_afresh "$arch"; fi  # Wine refused before it wrote anything
        boot "$arch" || wine_failed
      else
        wine_failed
      fi
    fi
  fi
  export WINEARCH="$(prefix_arch)"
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
  # The 32-bit regedit: it proves that this Wine runs 32-bit programs in the prefix.
  regedit=regedit
  [ "$WINEARCH" = win64 ] && regedit='C:\windows\syswow64\regedit.exe'
  wine "$regedit" /S 'C:\sandalby-setup.reg' >"$boot_log" 2>&1 9>&- || wine_failed
  rm -f -- "$reg" "$boot_log"
  printf '%s\n' "$wanted" > "$stamp.new" && mv -f -- "$stamp.new" "$stamp"
  printf '%s\n' "set up: launcher $launcher_version, $file, $family, $wine_version, $WINEARCH, marlett ${marlett:-none}" >> "$setup_log"
}

# Only the first start sets up; one started meanwhile says that it waits, then finds it done.
if ! ready; then
  if command -v flock >/dev/null 2>&1; then
    exec 9>"$WINEPREFIX/.sandalby-lock"
    if ! flock -n 9; then
      say "Waiting for Wine to be prepared by another start…"
      flock 9
    fi
  fi
  ready || setup
  exec 9>&-
fi

export WINEARCH="$(prefix_arch)"
cd -- "$here"
exec wine "$here/Sandalby.exe"

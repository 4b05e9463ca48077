#!/usr/bin/env bash
# Takes the README's pictures of the Windows program under wine, on a wine
# virtual desktop with a taskbar, on a virtual X display: the first start
# (the notice and the Settings dialog, opened by itself and centred), the
# tray menu, the Settings dialog with its tab order numbered, the About box
# and, when dist/ holds the installer, its last page. Writes docs/*.png.
#   tests/win32/screenshots.sh   (after scripts/build-win.sh with tests ON,
#                                 and scripts/package.sh for the installer)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
ensure_packages wine wine64 xvfb imagemagick fonts-wine
build=$PWD/build-win
[ -x "$build/didedudu.exe" ] && [ -x "$build/ui_driver.exe" ] || {
  echo "build didedudu.exe and ui_driver.exe first" >&2; exit 1; }

xvfb_pid=
work=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 77 640x480x24
export WINEDEBUG=-all WINEPREFIX="$work/prefix"

wineboot -i >/dev/null 2>&1
# The fonts the dialogs ask for (MS Shell Dlg is Tahoma) and Marlett for the
# caption buttons. Debian's fonts-wine has them, but its wine does not look
# in that folder: without copies in the prefix, labels come out in a wider
# substitute and are cut off, and the close button reads "r".
cp /usr/share/wine/fonts/{tahoma,tahomabd,marlett}.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# One virtual desktop with the taskbar (and so a notification area) for
# every program of the prefix.
reg() { wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1; }
reg 'HKCU\Software\Wine\Explorer' Desktop REG_SZ Default
reg 'HKCU\Software\Wine\Explorer\Desktops' Default REG_SZ 640x480
reg 'HKCU\Software\Wine\Explorer\Desktops\Default' EnableShell REG_DWORD 1
# A first start: no game server set.
reg 'HKCU\Software\Orlith EQ Proxy' 'service port' REG_DWORD 4000
wineserver -k || true
sleep 1

mkdir -p "$work/run" docs
(cd "$work/run" && wine "$build/didedudu.exe" >/dev/null 2>&1 &)
wine "$build/ui_driver.exe" wait-main
driver() { wine "$build/ui_driver.exe" "$@" | tr -d '\r'; }

# The whole desktop with the dialog in the middle, opened by itself.
driver opened-settings >/dev/null
sleep 1.5
import -window root "docs/first-start.png"
echo docs/first-start.png
driver opened-settings game.example.org 4000 >/dev/null

# crop NAME WxH+X+Y: the picture of that rect with a margin.
crop() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$2"
  import -window root -crop "$((w + 16))x$((h + 16))+$((x > 8 ? x - 8 : 0))+$((y > 8 ? y - 8 : 0))" \
    +repage "$1"
}

# shot NAME COMMAND: opens it with the driver and crops the picture to the
# window with a margin (the menu together with its tray icon).
shot() {
  local name=$1 command=$2 rect
  rect=$(driver "$command" | sed -n 's/^rect: //p')
  [ -n "$rect" ] || { echo "$command showed nothing" >&2; return 1; }
  sleep 0.5
  local w h x y
  IFS='x+' read -r w h x y <<<"$rect"
  if [ "$name" = tray-menu ]; then
    # Down to the bottom of the screen, where the taskbar is.
    import -window root -crop \
      "$((640 - x + 120))x$((480 - y + 40))+$((x - 120))+$((y - 40))" +repage \
      "docs/$name.png"
  else
    crop "docs/$name.png" "$rect"
  fi
  driver close-all >/dev/null
  echo "docs/$name.png"
}
# The notice at the next start, with the game server set: no dialog over
# it. The bottom of the desktop, where the tray is.
driver exit 4000 item >/dev/null || true
(cd "$work/run" && wine "$build/didedudu.exe" >/dev/null 2>&1 &)
driver wait-main >/dev/null
sleep 3
import -window root -crop 640x160+0+320 +repage docs/start-notice.png
echo docs/start-notice.png
sleep 11  # the notice goes, and nothing covers the menu


shot tray-menu show-menu
shot about-box show-about

# The dialog with its tab order: a numbered mark left of each tab stop.
out=$(driver show-settings)
sleep 0.5
rect=$(sed -n 's/^rect: //p' <<<"$out")
IFS='x+' read -r dw dh dx dy <<<"$rect"
import -window root "$work/whole.png"
draw=()
n=0
while IFS='x+' read -r w h x y; do
  n=$((n + 1))
  cx=$((x - 11)) cy=$((y + h / 2))
  draw+=(-fill '#c0392b' -draw "circle $cx,$cy $((cx + 7)),$cy"
         -fill white -annotate "+$((cx - (n > 9 ? 6 : 3)))+$((cy + 4))" "$n")
done < <(sed -n 's/^tab: //p' <<<"$out")
convert "$work/whole.png" -font DejaVu-Sans-Bold -pointsize 10 "${draw[@]}" \
  -crop "$((dw + 16))x$((dh + 16))+$((dx - 8))+$((dy - 8))" +repage \
  docs/settings-dialog.png
driver close-all >/dev/null
echo "docs/settings-dialog.png ($n tab stops numbered)"

# The installer's last page, in the same desktop once the program is gone.
setup=$(ls dist/DideduDU-*-setup.exe 2>/dev/null | tail -1)
if [ -z "$setup" ]; then
  echo "no installer in dist/ (scripts/package.sh): its page is not taken"
  exit 0
fi
wineserver -k || true
sleep 1
wine "$setup" >/dev/null 2>&1 &
title="DideduDU $(sed -nE 's/^project\(didedudu VERSION ([0-9.]+)[ )].*/\1/p' CMakeLists.txt) Setup"
# The folder and the components; the files page goes on by itself.
for page in folder components; do driver next "$title" >/dev/null; done
# The last page: its picture, then Finish with "Start DideduDU" ticked.
rect=$(driver next "$title" show | sed -n 's/^rect: //p')
sleep 0.5
crop docs/installer-finish.png "$rect"
echo docs/installer-finish.png
driver next "$title" >/dev/null
wine "$build/ui_driver.exe" wait-main >/dev/null &&
  echo "Finish started DideduDU" || echo "Finish did not start DideduDU" >&2

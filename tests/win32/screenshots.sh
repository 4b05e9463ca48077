#!/usr/bin/env bash
# Takes the README's pictures of the Windows program under wine: the tray
# menu, the Settings dialog and the About box, on a wine virtual desktop
# with a taskbar, on a virtual X display. Writes docs/*.png.
#   tests/win32/screenshots.sh   (after scripts/build-win.sh with tests ON)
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
reg 'HKCU\Software\Orlith EQ Proxy' 'service port' REG_DWORD 4000
wineserver -k || true
sleep 1

mkdir -p "$work/run" docs
(cd "$work/run" && wine "$build/didedudu.exe" >/dev/null 2>&1 &)
wine "$build/ui_driver.exe" wait-main

# shot NAME COMMAND: opens it with the driver and crops the picture to the
# window with a margin (the menu together with its tray icon).
shot() {
  local name=$1 command=$2 rect
  rect=$(wine "$build/ui_driver.exe" "$command" | sed -n 's/^rect: //p' | tr -d '\r')
  [ -n "$rect" ] || { echo "$command showed nothing" >&2; return 1; }
  sleep 0.5
  local w h x y
  IFS='x+' read -r w h x y <<<"$rect"
  if [ "$name" = tray-menu ]; then
    # Down to the bottom of the screen, where the taskbar is.
    geometry="$((640 - x + 120))x$((480 - y + 40))+$((x - 120))+$((y - 40))"
  else
    geometry="$((w + 16))x$((h + 16))+$((x > 8 ? x - 8 : 0))+$((y > 8 ? y - 8 : 0))"
  fi
  import -window root -crop "$geometry" +repage "docs/$name.png"
  wine "$build/ui_driver.exe" close-all >/dev/null
  echo "docs/$name.png"
}
shot tray-menu show-menu
shot settings-dialog show-settings
shot about-box show-about

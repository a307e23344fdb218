#!/usr/bin/env bash
# The Windows packages under Wine: the installer installs silently, adds its
# Start-menu entry and its uninstall entry; the installed program starts in a
# real window under Xvfb, shows its caption and ends with status 0 when its
# window is closed; the uninstaller then takes every file, the entry and the
# key away again. The zip holds the same files as the installed folder.
#
#     tests/windows/installer.sh SETUP.exe ZIP   (in the Wine environment of scripts/windows)
set -uo pipefail
setup="$1"
zip="$2"
caption="рисовалка карт лабиринта"
drive_c="$WINEPREFIX/drive_c"
target='C:\mazemap-installer-test'
installed="$drive_c/mazemap-installer-test"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$caption.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\mazemap'
. "$(dirname "$0")/common.sh"
scratch="$(mktemp -d)"
cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1
  for pid in "${background_pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$scratch" "$installed"
}
trap cleanup EXIT

# A private X server. Wine's desktop process, which every window goes through,
# takes the display it is started with: Wine starts again on this one.
start_private_display 90 140
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot </dev/null >/dev/null 2>&1

rm -rf "$installed"
wine "$setup" /S "/D=$target" </dev/null >/dev/null 2>&1
check "the installer put the program in place" test -f "$installed/mazemap.exe" -a -f "$installed/platforms/qwindows.dll"
check "the installer made the uninstaller" test -f "$installed/uninstall.exe"
check "the installer added the Start-menu entry" test -f "$menu"
check "the installer added the uninstall key" wine reg query "$key" /v DisplayName </dev/null >/dev/null 2>&1

# The same files as the zip, and the uninstaller besides.
(cd "$scratch" && unzip -q "$zip")
zipped="$(cd "$scratch"/mazemap-*-win64 && find . -type f | sort)"
setup_files="$(cd "$installed" && find . -type f ! -name uninstall.exe | sort)"
check "the installed files are the zip's" test "$zipped" = "$setup_files"

# The installed program in a real window.
(cd "$scratch" && wine "$installed/mazemap.exe" </dev/null >/dev/null 2>&1; echo $? >"$scratch/status") &
window=""
for _ in $(seq 300); do
  window="$(xdotool search --name "^$caption\$" 2>/dev/null | head -n 1)"
  [ -n "$window" ] && break
  sleep 0.1
done
check "the installed program opened its window" test -n "$window"
if [ -n "$window" ]; then
  sleep 1
  xdotool windowfocus --sync "$window" key --clearmodifiers alt+F4 2>/dev/null
fi
for _ in $(seq 200); do
  [ -s "$scratch/status" ] && break
  sleep 0.1
done
check "the program ended with status 0 when its window closed" test "$(cat "$scratch/status" 2>/dev/null)" = 0

# The uninstaller copies itself elsewhere and goes on there: wait for its work.
wine "$installed/uninstall.exe" /S </dev/null >/dev/null 2>&1
for _ in $(seq 300); do
  [ -e "$installed" ] || break
  sleep 0.1
done
check "the uninstaller removed the installed folder" test ! -e "$installed"
check "the uninstaller removed the Start-menu entry" test ! -e "$menu"
check "the uninstaller removed the uninstall key" bash -c "! wine reg query '$key' </dev/null >/dev/null 2>&1"

echo "installer: $passed passed, $failed failed"
[ $failed -eq 0 ]

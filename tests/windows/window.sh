#!/usr/bin/env bash
# The Windows program in a real window under Wine, in a private X server with
# openbox: started as usual it shows its window, whose outer rectangle (as
# Windows counts it) is the layout's 1031 x 541 at 255,175; started with
# "start /max" it opens maximised, with "start /min" minimised, and as a
# shortcut set to "minimised" starts it (SW_SHOWMINNOACTIVE) minimised and not
# in the foreground; the session's end (wineboot --end-session:
# WM_QUERYENDSESSION, then WM_ENDSESSION) ends it with status 0, as its
# window's close does (Alt+F4). Given the Linux build's program too, the 1.bmp
# that each saves after the same clicks is the same, byte for byte.
#
#     tests/windows/window.sh MAZEMAP.exe [LINUX_MAZEMAP]   (in the Wine environment of scripts/windows)
set -uo pipefail
program="$(winepath -w "$1")"
# Built beside the program: what Windows says of its window.
probe="$(cd "$(dirname "$1")" && pwd)/tests/window_probe.exe"
linux_program="${2:-}"
caption="рисовалка карт лабиринта"
. "$(dirname "$0")/common.sh"
scratch="$(mktemp -d)"
cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1
  for pid in "${background_pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

start_private_display 141 190
openbox </dev/null >/dev/null 2>&1 &
background_pids+=($!)
# Wine's desktop process takes the display it starts with: Wine starts again on this one.
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot </dev/null >/dev/null 2>&1

# Waits for the program's window to show; prints it.
program_window() {
  local window=""
  for _ in $(seq 300); do
    window="$(xdotool search --name "^$caption\$" 2>/dev/null | head -n 1)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 1
  echo "$window"
}
# Starts the program through start with the given option; prints its window.
start_program() {
  rm -f "$scratch/status"
  (cd "$scratch" && wine start "$@" /wait "$program" </dev/null >/dev/null 2>&1; echo $? >"$scratch/status") >/dev/null 2>&1 &
  program_window
}
ended_with_zero() {
  for _ in $(seq 200); do
    [ -s "$scratch/status" ] && break
    sleep 0.1
  done
  [ "$(cat "$scratch/status" 2>/dev/null)" = 0 ]
}
has_state() {
  xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "$2"
}
# What the probe says of the program's window: "outer X,Y WxH minimised N foreground N".
probed() {
  wine "$probe" "$caption" </dev/null 2>/dev/null | tr -d '\r'
}
probe_says() {
  local said
  said="$(probed)"
  [[ " $said " == *" $1 "* ]] || { echo "The probe said: $said" >&2; return 1; }
}

window="$(start_program)"
check "the program opened its window" test -n "$window"
check "a plain start is neither maximised nor minimised" bash -c "! xprop -id '$window' _NET_WM_STATE | grep -Eq 'MAXIMIZED|HIDDEN'"
check "its outer rectangle is 1031 x 541 at 255,175" probe_says "outer 255,175 1031x541"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null
check "closing the window ends it with status 0" ended_with_zero

window="$(start_program /max)"
check "start /max opens it maximised" has_state "$window" _NET_WM_STATE_MAXIMIZED_HORZ
wineboot --end-session </dev/null >/dev/null 2>&1
check "the session's end ends it with status 0" ended_with_zero

window="$(start_program /min)"
check "start /min opens it minimised" has_state "$window" _NET_WM_STATE_HIDDEN
wineboot --end-session </dev/null >/dev/null 2>&1
check "the session's end ends a minimised one with status 0" ended_with_zero

# Wine's "start /min" asks for SW_SHOWMINIMIZED, which activates; a shortcut set
# to "minimised" asks for SW_SHOWMINNOACTIVE, which the probe passes on.
rm -f "$scratch/status"
(cd "$scratch" && wine "$probe" --start-minimised-inactive "$program" </dev/null >/dev/null 2>&1; echo $? >"$scratch/status") >/dev/null 2>&1 &
window="$(program_window)"
check "started minimised without activation it is minimised" probe_says "minimised 1"
check "started minimised without activation it is not in the foreground" probe_says "foreground 0"
wineboot --end-session </dev/null >/dev/null 2>&1
check "the session's end ends it with status 0" ended_with_zero

# The same moves in both builds, then "сохранить карту": the same file.
# Places in the client area: "северный", its "тунель", "перейти" (Enter closes the
# box that tells the move), "восточный", its "тунель", "перейти", "сохранить карту".
clicks=("810 24" "810 40" "816 120" Return "914 112" "914 128" "816 120" Return "808 420")
same_moves() {
  local window="$1" place
  for place in "${clicks[@]}"; do
    if [ "$place" = Return ]; then
      xdotool key Return
    else
      # shellcheck disable=SC2086
      xdotool mousemove --window "$window" $place click 1
    fi
    sleep 0.4
  done
  sleep 1
}
if [ -n "$linux_program" ]; then
  mkdir -p "$scratch/linux"
  window="$(start_program)"
  same_moves "$window"
  wineboot --end-session </dev/null >/dev/null 2>&1
  ended_with_zero
  (cd "$scratch/linux" && "$linux_program" </dev/null >/dev/null 2>&1 &)
  window="$(program_window)"
  same_moves "$window"
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null
  [ -n "${MAZEMAP_KEEP_MAPS:-}" ] && cp "$scratch/1.bmp" "$MAZEMAP_KEEP_MAPS/windows.bmp"; [ -n "${MAZEMAP_KEEP_MAPS:-}" ] && cp "$scratch/linux/1.bmp" "$MAZEMAP_KEEP_MAPS/linux.bmp"
  # Wine 10 (Debian 13) draws the labels' glyphs through its GDI with other hinting
  # than FreeType gives the Linux build: a few hundred pixels of the axis labels
  # differ. The drawing itself is compared byte for byte by walks.sh, offscreen.
  wine_major="$(wine --version 2>/dev/null | sed -n 's/^wine-\([0-9]*\).*/\1/p')"
  if [ "${wine_major:-0}" -ge 10 ]; then
    echo "Skipped: the saved 1.bmp against the Linux build's: Wine $wine_major hints the labels' glyphs otherwise"
  else
    check "the saved 1.bmp is the Linux build's after the same moves" \
      cmp -s "$scratch/1.bmp" "$scratch/linux/1.bmp"
  fi
fi

echo "window: $passed passed, $failed failed"
[ $failed -eq 0 ]

# Sourced by the Windows shell tests: their count of checks and their private X server.

passed=0
failed=0
# Runs a check (a command) and counts it; a failure names what was checked.
check() {
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "Failed: $what" >&2
  fi
}

# Starts an X server on the first free display of FIRST..LAST, waits until it
# answers and exports DISPLAY; its process id goes into background_pids.
background_pids=()
start_private_display() {
  local display="" n
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      display=":$n"
      break
    fi
  done
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  background_pids+=($!)
  for _ in $(seq 100); do
    DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  export DISPLAY="$display"
}

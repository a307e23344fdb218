#!/usr/bin/env bash
# The real-window tests of tests/e2e against the Windows program under Wine, through
# the same harness (--wine), then the Windows session's end from the same states. The
# files run one after another: they share the build's Wine prefix. A test that cannot
# run under Wine skips and says why; those lines are shown, and a failing file whole.
#
#     tests/windows/e2e.sh MAZEMAP.exe   (in the Wine environment of scripts/windows)
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
artefacts="$(dirname "$program")/e2e-artefacts"
# The system's Python, which has Pillow, as the Linux build's tests take it.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
export PYTHONDONTWRITEBYTECODE=1
tests=(e2e/test_start.py e2e/test_look.py e2e/test_move.py e2e/test_keys.py e2e/test_save.py e2e/test_exit.py
  e2e/test_session_end.py windows/test_session_end_windows.py)
log="$(mktemp)"
skips="$(mktemp)"
trap 'rm -f "$log" "$skips"' EXIT
status=0
for test in "${tests[@]}"; do
  if "$python" "$here/tests/$test" --wine --program "$program" --artefacts "$artefacts" >"$log" 2>&1; then
    echo "$(basename "$test"): $(grep -E '^Ran ' "$log" | tail -n 1 | sed 's/ in .*//'): $(grep -E '^OK' "$log" | tail -n 1)"
    # Each skip as "test<TAB>reason", without the test's class.
    sed -n "s/^ *\([a-z_0-9]*\) (__main__\.[A-Za-z]*\.[a-z_0-9]*)\(.*\) \.\.\. skipped ['\"]\(.*\)['\"]\$/\1\2\t\3/p" \
      "$log" >>"$skips"
  else
    cat "$log"
    status=1
  fi
done
# The tests skipped for one reason under that reason once.
awk -F '\t' '
  !($2 in names) { order[++count] = $2 }
  { names[$2] = names[$2] "\n    " $1 }
  END {
    if (count) print "Skipped under Wine, and why:"
    for (i = 1; i <= count; ++i) print "  " order[i] ":" names[order[i]]
  }' "$skips"
[ $status -eq 0 ]

#!/usr/bin/env bash
# walk_to_bmp.exe under Wine writes the same bytes as the Linux build's
# walk_to_bmp for walks of 0 to 30,000 moves: the same drawing, the same fonts,
# the same BMP writer.
#
#     tests/windows/walks.sh LINUX_WALK_TO_BMP WINDOWS_WALK_TO_BMP.exe
set -uo pipefail
linux="$1"
windows="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
for moves in 0 1 2 7 50 300 2000 10000 30000; do
  QT_QPA_PLATFORM=offscreen "$linux" "$moves" "$scratch/linux.bmp" >/dev/null 2>&1
  wine "$windows" "$moves" "$(winepath -w "$scratch/windows.bmp")" </dev/null >/dev/null 2>&1
  if [ -s "$scratch/linux.bmp" ] && cmp -s "$scratch/linux.bmp" "$scratch/windows.bmp"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "Failed: the walk of $moves moves differs from the Linux build's" \
      "($(cmp "$scratch/linux.bmp" "$scratch/windows.bmp" 2>&1 | head -n 1))" >&2
  fi
  rm -f "$scratch/linux.bmp" "$scratch/windows.bmp"
done
echo "walks: $passed passed, $failed failed"
[ $failed -eq 0 ]

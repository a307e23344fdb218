#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and checks it:
#   lint     Debian's own checker (lintian), the AppStream metadata, the desktop entry,
#            the copyright file against LICENSE, the changelog against the package's version
#   install  its Depends, then unpacks it into a scratch root and starts the program from
#            there the way the desktop menu would, in a private X server with a window
#            manager; passes when the window appears and "выход" ends it with status 0
#
#   tests/package/check_package.sh BUILD_DIR [lint|install|all]   (all when left out)
#
# KEEP_SCRATCH=1 keeps the scratch folder (package, unpacked root, screenshot).
set -uo pipefail
# xdotool matches window names through the locale; a C locale cannot hold the Cyrillic caption.
export LC_ALL=C.UTF-8

caption="рисовалка карт лабиринта"
window_timeout=30
exit_timeout=10

build_dir="${1:-}"
mode="${2:-all}"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
if [ -z "$build_dir" ] || [ ! -f "$build_dir/CPackConfig.cmake" ] || [[ ! "$mode" =~ ^(lint|install|all)$ ]]; then
  echo "usage: $0 BUILD_DIR [lint|install|all] (a configured build folder with CPackConfig.cmake)" >&2
  exit 2
fi
build_dir="$(cd "$build_dir" && pwd)"

fail()
{
  echo "FAIL: $*" >&2
  exit 1
}
step()
{
  echo "-- $*"
}

tools=(cpack cmake dpkg-deb file)
[ "$mode" != install ] && tools+=(lintian appstreamcli desktop-file-validate dpkg-parsechangelog gzip /usr/bin/python3)
[ "$mode" != lint ] && tools+=(Xvfb openbox xdotool xprop readelf)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/deps test installs it)"
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/mazemap-package.XXXXXX")"
xvfb_pid=""
wm_pid=""
app_pid=""

cleanup()
{
  local status=$?
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  if [ "$status" -eq 0 ] && [ "${KEEP_SCRATCH:-0}" != 1 ]; then
    rm -rf "$scratch"
  else
    echo "scratch folder kept: $scratch"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# 1. The package, made in the scratch folder so that the build folder stays as it was.
step "cpack -G DEB"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack did not make the package"; }
deb="$(find "$scratch/cpack" -maxdepth 1 -name 'mazemap_*.deb' | head -n 1)"
[ -n "$deb" ] || fail "no mazemap_*.deb in $scratch/cpack"
echo "   $(basename "$deb")"

# 2. Its control data: the name and the run-time dependencies that linking cannot find.
step "dpkg-deb -I"
[ "$(dpkg-deb -f "$deb" Package)" = mazemap ] || fail "the package is not called mazemap"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "   Depends: $depends"
# The bare package names, without versions, alternatives apart.
dep_names=" $(echo "$depends" | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/:.*//; s/^ +//; s/ +$//' | tr '\n' ' ') "
# Debian 13 renamed the Qt libraries' packages for its 64-bit time_t (libqt6core6t64), and
# either name stands for the same library. libc6, libstdc++6 and libx11-6 come only from
# dpkg-shlibdeps, so a Depends without them was written without it.
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6 libx11-6 qt6-qpa-plugins fonts-wine \
  fonts-liberation2; do
  case "$dep_names" in
    *" $needed "* | *" ${needed}t64 "*) ;;
    *) fail "Depends does not name $needed" ;;
  esac
done

# 3. The files, unpacked into a scratch root as dpkg would install them.
step "dpkg -x"
root="$scratch/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
program="$root/usr/bin/mazemap"
desktop="$root/usr/share/applications/mazemap.desktop"
[ -x "$program" ] || fail "usr/bin/mazemap is missing or not executable"
[ -f "$desktop" ] || fail "usr/share/applications/mazemap.desktop is missing"
for size in 16 48; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/mazemap.png"
  [ -f "$icon" ] || fail "the ${size}x${size} icon is missing"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "$(file "$icon")"
done
entry()
{
  sed -n "s/^$1=//p" "$desktop" | head -n 1
}
[ "$(entry Name)" = "$caption" ] || fail "the desktop entry's Name is '$(entry Name)'"
[ "$(entry Icon)" = mazemap ] || fail "the desktop entry's Icon is '$(entry Icon)'"
[ "$(entry Type)" = Application ] || fail "the desktop entry's Type is '$(entry Type)'"
exec_line="$(entry Exec)"
[ -x "$root/usr/bin/$exec_line" ] || fail "the desktop entry runs '$exec_line', which the package does not install"

if [ "$mode" != install ]; then
  step "desktop-file-validate"
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"

  # Errors and warnings are what Debian holds a package to; infos are suggestions (today the
  # hardening flags, which come from how the program is built, not from the package) and are
  # shown without failing.
  step "lintian --fail-on error,warning"
  lintian --fail-on error,warning --display-info --pedantic "$deb" >"$scratch/lintian.log" 2>&1
  lintian_status=$?
  grep -v '^running with root privileges' "$scratch/lintian.log" | sed 's/^/   /'
  [ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings (status $lintian_status)"

  # A software centre lists the program through its metadata, which the validator reads
  # together with the desktop entry and the icons it names. Two warnings are expected and
  # nothing else: the id is the desktop entry's, which is not a reverse domain name, and
  # there is no homepage to name (AppStream 1.0), as the project has no domain and no web
  # site. The validator overrides one tag per run only, so its report is read instead.
  step "appstreamcli validate-tree --no-net"
  appstreamcli validate-tree --no-net "$root" >"$scratch/appstream.log" 2>&1
  appstream_status=$?
  sed 's/^/   /' "$scratch/appstream.log"
  grep -q 'mazemap\.metainfo\.xml' "$scratch/appstream.log" || fail "appstreamcli did not find the metadata"
  unexpected="$(grep -E '^ *[EW]: ' "$scratch/appstream.log" \
    | grep -vE '^ *W: [^ ]+ (cid-desktopapp-is-not-rdns|url-homepage-missing)( |$)')"
  [ -z "$unexpected" ] || fail "appstreamcli finds problems in the metadata: $unexpected"
  case "$appstream_status" in
    0) ;;
    3) grep -q 'Validation failed: warnings' "$scratch/appstream.log" \
      || fail "appstreamcli failed for another reason than the expected warnings" ;;
    *) fail "appstreamcli ended with status $appstream_status" ;;
  esac

  step "the metadata says what the desktop entry says"
  /usr/bin/python3 - "$root" <<'PYTHON' || fail "the metadata and the desktop entry differ"
import configparser, sys, xml.etree.ElementTree as ET
root = sys.argv[1]
lang = "{http://www.w3.org/XML/1998/namespace}lang"
entry = configparser.RawConfigParser(interpolation=None)
entry.optionxform = str
entry.read(root + "/usr/share/applications/mazemap.desktop", encoding="utf-8")
entry = entry["Desktop Entry"]
info = ET.parse(root + "/usr/share/metainfo/mazemap.metainfo.xml").getroot()
def texts(tag):
    return {e.get(lang, ""): e.text for e in info.findall(tag)}
checks = [
    ("id", info.findtext("id"), "mazemap"),
    ("launchable", info.findtext("launchable[@type='desktop-id']"), "mazemap.desktop"),
    ("name", texts("name").get(""), entry["GenericName"]),
    ("Russian name", texts("name").get("ru"), entry["Name[ru]"]),
    ("Russian name", texts("name").get("ru"), entry["Name"]),
    ("summary", texts("summary").get(""), entry["Comment"]),
    ("Russian summary", texts("summary").get("ru"), entry["Comment[ru]"]),
    ("project_license", info.findtext("project_license"), "MIT"),
    ("binary", info.findtext("provides/binary"), entry["Exec"]),
]
bad = [f"{what}: {got!r}, expected {want!r}" for what, got, want in checks if got != want]
for line in bad:
    print("  ", line)
sys.exit(1 if bad else 0)
PYTHON

  # The copyright file must stay machine-readable and say what LICENSE says, word for word.
  step "copyright against LICENSE"
  /usr/bin/python3 - "$root/usr/share/doc/mazemap/copyright" "$source_dir/LICENSE" <<'PYTHON' \
    || fail "the copyright file does not carry LICENSE"
import re, sys
from debian.copyright import Copyright
copyright = Copyright(open(sys.argv[1], encoding="utf-8"), strict=True)
license_file = open(sys.argv[2], encoding="utf-8").read()
title, notice, text = re.match(r"([^\n]*)\n\nCopyright \(c\) ([^\n]*)\n\n(.*?)\n*\Z", license_file, re.S).groups()
bad = []
if copyright.header.format != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/":
    bad.append(f"Format is {copyright.header.format!r}")
if title != "MIT License":
    bad.append(f"LICENSE is titled {title!r}")
texts = {p.license.synopsis: p.license.text for p in copyright.all_license_paragraphs()}
for path, expected in [("app/mazemap.cpp", "Expat"), ("packaging/mazemap.metainfo.xml", "FSFAP")]:
    files = copyright.find_files_paragraph(path)
    if files is None or files.license.synopsis != expected:
        bad.append(f"{path} is not under {expected}")
        continue
    if files.copyright != notice:
        bad.append(f"{path}: Copyright {files.copyright!r}, LICENSE says {notice!r}")
    if not (files.license.text or texts.get(expected)):
        bad.append(f"no text for the licence {expected}")
if texts.get("Expat") != text:
    bad.append("the Expat text is not LICENSE's")
for line in bad:
    print("  ", line)
sys.exit(1 if bad else 0)
PYTHON

  step "changelog and manual pages"
  doc="$root/usr/share/doc/mazemap"
  changed="$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)" \
    || fail "dpkg-parsechangelog cannot read changelog.gz"
  [ "$changed" = "$(dpkg-deb -f "$deb" Version)" ] \
    || fail "the changelog's latest entry is $changed, the package is $(dpkg-deb -f "$deb" Version)"
  echo "   changelog: $changed"
  for page in man/man1/mazemap.1.gz man/ru/man1/mazemap.1.gz; do
    gzip -t "$root/usr/share/$page" 2>/dev/null || fail "usr/share/$page is missing or not gzip"
    echo "   usr/share/$page"
  done

  # cmake --install, the other way to install, carries the licence with the docs too.
  step "cmake --install"
  DESTDIR="$scratch/installed" cmake --install "$build_dir" --prefix /usr/local >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log"; fail "cmake --install failed"; }
  installed_doc="$scratch/installed/usr/local/share/doc/mazemap"
  cmp -s "$installed_doc/LICENSE" "$source_dir/LICENSE" || fail "cmake --install leaves out LICENSE"
  cmp -s "$installed_doc/copyright" "$doc/copyright" || fail "cmake --install leaves out the copyright file"
  for page in man1/mazemap.1.gz ru/man1/mazemap.1.gz; do
    [ -f "$scratch/installed/usr/local/share/man/$page" ] || fail "cmake --install leaves out man/$page"
  done
  [ -f "$scratch/installed/usr/local/share/metainfo/mazemap.metainfo.xml" ] \
    || fail "cmake --install leaves out the metadata"
fi
[ "$mode" = lint ] && { echo "PASS"; exit 0; }

# Every library that the program links directly must come from a package that it depends on;
# otherwise a fresh machine would install the package and the program would not start.
step "direct libraries and their packages"
ldd_out="$(ldd "$program")" || fail "ldd cannot read the program"
if echo "$ldd_out" | grep -q 'not found'; then
  echo "$ldd_out"
  fail "the installed program misses libraries"
fi
while read -r soname; do
  path="$(echo "$ldd_out" | awk -v n="$soname" '$1 == n { print $3 }')"
  [ -n "$path" ] || continue
  # With /usr merged, dpkg may know a library under /lib or under /usr/lib.
  owner=""
  for candidate in "$(readlink -f "$path")" "$path" "${path#/usr}" "/usr$path"; do
    owner="$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)"
    [ -n "$owner" ] && break
  done
  [ -n "$owner" ] || fail "no installed package holds $path"
  case "$dep_names" in
    *" $owner "*) echo "   $soname: $owner" ;;
    *) fail "$soname comes from $owner, which Depends does not name" ;;
  esac
done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

# 4. A private X server on a free display, and a window manager.
step "Xvfb and openbox"
exec {display_fd}>"$scratch/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }
  sleep 0.1
done
[ -s "$scratch/display" ] || fail "Xvfb did not report its display"
export DISPLAY=":$(head -n 1 "$scratch/display")"
echo "   DISPLAY=$DISPLAY"
openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
# Openbox names itself on the root window before it is ready for windows;
# its client list and work area come later in its start.
for _ in $(seq 100); do
  ready=$(xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST _NET_WORKAREA 2>/dev/null | grep -c 'window id\|(CARDINAL) =')
  [ "$ready" -eq 3 ] && break
  sleep 0.1
done

# 5. The installed program, started as the desktop entry says, from the scratch root only.
step "start $exec_line from the unpacked package"
mkdir -p "$scratch/work" "$scratch/runtime"
chmod 700 "$scratch/runtime"
(
  cd "$scratch/work" || exit 1
  unset LD_LIBRARY_PATH QT_PLUGIN_PATH
  export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$scratch/runtime"
  export PATH="$root/usr/bin:$PATH"
  exec "$exec_line"
) >"$scratch/program.log" 2>&1 &
app_pid=$!

window=""
deadline=$((SECONDS + window_timeout))
while [ $SECONDS -lt $deadline ]; do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid"
    status=$?
    app_pid=""
    cat "$scratch/program.log"
    fail "the program ended with status $status before its window appeared"
  fi
  window="$(xdotool search --all --onlyvisible --pid "$app_pid" --name "^${caption}\$" 2>/dev/null | head -n 1)"
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { cat "$scratch/program.log"; fail "no window titled '$caption' within ${window_timeout} s"; }
echo "   window $window"
command -v import >/dev/null 2>&1 && import -window root "$scratch/screen.png" 2>/dev/null

# 6. "выход" has the focus at start, so Enter presses it. Should the focus be elsewhere, the
# button is clicked instead (client 768,448, 75 x 25), so that a focus fault does not hide
# whether the package works; the fallback is reported.
step "Enter on выход"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers Return
ended_by="Enter"
wait_for_exit()
{
  local until=$((SECONDS + $1))
  while [ $SECONDS -lt $until ]; do
    kill -0 "$app_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
if ! wait_for_exit "$exit_timeout"; then
  echo "   still running after Enter; clicking выход"
  xdotool mousemove --window "$window" $((768 + 37)) $((448 + 12)) click 1
  ended_by="a click"
  wait_for_exit "$exit_timeout" || fail "the program did not end after Enter and a click on выход"
fi
wait "$app_pid"
status=$?
app_pid=""
if [ "$status" -ne 0 ]; then
  cat "$scratch/program.log"
  fail "the program ended by $ended_by with status $status, not 0"
fi
echo "   ended by $ended_by with status 0"
echo "PASS"

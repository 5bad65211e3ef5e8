#!/usr/bin/env bash
# The game as an installed copy: `cmake --install` into a scratch prefix under DESTDIR, then the
# checks of what it put there. One step a call, the install first:
#   stage     installs the build, stripped, into <work>/stage with the prefix /usr
#   files     the prefix holds exactly the game, its resources, its desktop entry, metainfo and icons
#   entry     desktop-file-validate on the desktop entry; its icon is installed
#   metainfo  appstreamcli validate on the metainfo, and on the installed tree (the metainfo's
#             desktop entry found)
#   title     the command of the desktop entry's Exec line, with the prefix's bin on PATH, started
#             under Xvfb from another working folder with no VSM_RESOURCES: the game reports its
#             title up with no load failure and ends with status 0 on a close request to its window
#   version   the installed game's --version: the project's version, the metainfo's latest release
#   help      its --help
#   usage     an argument it does not take: status 2 and one line on standard error
#             (these three without a display, leaving the per-user folder as it was)
#   manual    the manual page: installed, renders without a warning, says every option --help
#             lists and every variable the game reads (but its tests' own), names every signal
#             the game takes as a close and lists the status of a start with no /dev/null
#   appstream the metainfo without a single note of appstreamcli --pedantic, and appstream-util's
#             relaxed validation
#   menu      the desktop entry: no hint of desktop-file-validate, a TryExec that finds the game
#   icon      the installed game's window under Xvfb carries the icon it ships (_NET_WM_ICON), to
#             the pixel
#   stripped  the installed game holds no debug information or symbol table, and is small
#   layout    the build's game installed in Debian's games layout (games/, share/games/vessamoor)
#             from a tree configured for it: the files where it puts them, and the game started
#             from its desktop entry finds its data
#   lacking   copies of the install that lost their resources, run without a display: each ends
#             with status 1 and its real cause on standard error (a half-unpacked data folder, no
#             data folder, VSM_RESOURCES naming the wrong one, an archive the player may not
#             read), and empty folders beside the game are passed over for the data folder
#   onebox    a half-unpacked copy under Xvfb: one message box, then the end with status 1,
#             never the title
#   boxgone   the same copy killed while its box shows: the box's window goes with it
#
# Usage: check_install.sh <step>, with in the environment VSM_CMAKE (cmake), VSM_BUILD (the build
# folder), VSM_INSTALL_WORK (a scratch folder), VSM_BUILT_RESOURCES (the built resources folder),
# VSM_GENERATOR, VSM_BUILD_TYPE, VSM_CC, VSM_CXX and VSM_WERROR (how the build was configured),
# VSM_APP_ID, VSM_ICON_SIZES ("16 32 ..."), VSM_BINDIR, VSM_DATADIR and VSM_GAME_DATADIR (the
# install's folders: the program's, the desktop's data and the game's own), VSM_MANDIR (the
# manual's folder), VSM_VERSION (the project's version), VSM_SOURCE (the source tree) and
# VSM_MANIFEST (the name of the resources' list of files).
# Exit status: 0 passed, 1 failed (the reason on standard error), 77 when a tool is missing.
set -uo pipefail

step="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$VSM_INSTALL_WORK"
stage="$work/stage"
prefix="$stage/usr"
id="$VSM_APP_ID"
entry="$prefix/$VSM_DATADIR/applications/$id.desktop"
metainfo="$prefix/$VSM_DATADIR/metainfo/$id.metainfo.xml"

fail() {
  echo "check_install $step: $*" >&2
  exit 1
}

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "check_install $step: $tool is not installed" >&2; exit 77; }
  done
}

# Installing writes the build's install_manifest.txt, which lists a real install for its removal:
# the one from before is put back. What a stage's checks write beside it is named after it: the
# games layout installs and checks a stage of its own while the other checks run on theirs.
stage_install() {
  local manifest="$VSM_BUILD/install_manifest.txt" kept=""
  rm -rf "$stage"
  mkdir -p "$work"
  if [ -e "$manifest" ]; then
    kept="$stage-install_manifest.kept"
    cp -p "$manifest" "$kept"
  fi
  # Stripped, as the README installs it and a package ships it.
  DESTDIR="$stage" "$VSM_CMAKE" --install "$VSM_BUILD" --prefix /usr --strip >"$stage-install.log" 2>&1
  local status=$?
  if [ -n "$kept" ]; then mv -f "$kept" "$manifest"; else rm -f "$manifest"; fi
  [ "$status" = 0 ] || { cat "$stage-install.log" >&2; fail "cmake --install failed"; }
}

check_files() {
  local expected="$stage-expected" actual="$stage-actual" size f
  {
    echo "usr/$VSM_BINDIR/vessamoor"
    echo "usr/$VSM_DATADIR/applications/$id.desktop"
    echo "usr/$VSM_DATADIR/metainfo/$id.metainfo.xml"
    for size in $VSM_ICON_SIZES; do
      echo "usr/$VSM_DATADIR/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo "usr/$VSM_DATADIR/icons/hicolor/scalable/apps/$id.svg"
    echo "usr/$VSM_MANDIR/man6/vessamoor.6"
    (cd "$VSM_BUILT_RESOURCES" && find gfx sfx data ! -type d && echo "$VSM_MANIFEST") |
      sed "s|^|usr/$VSM_GAME_DATADIR/|"
  } | LC_ALL=C sort >"$expected"
  (cd "$stage" && find . ! -type d) | sed 's|^\./||' | LC_ALL=C sort >"$actual"
  local extra missing
  extra="$(LC_ALL=C comm -13 "$expected" "$actual")"
  missing="$(LC_ALL=C comm -23 "$expected" "$actual")"
  [ -z "$extra" ] || echo "check_install files: in the prefix but not the game's:"$'\n'"$extra" >&2
  [ -z "$missing" ] || echo "check_install files: missing from the prefix:"$'\n'"$missing" >&2
  local empty
  empty="$(cd "$stage" && find . -type d -empty)"
  [ -z "$empty" ] || echo "check_install files: empty folders in the prefix:"$'\n'"$empty" >&2
  [ -z "$extra$missing$empty" ] || exit 1
  [ -x "$prefix/$VSM_BINDIR/vessamoor" ] || fail "the game is not executable"
  echo "check_install files: the prefix holds the $(wc -l <"$expected") files of the game and nothing else"
}

check_entry() {
  need desktop-file-validate
  desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
  local icon
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [ -f "$prefix/$VSM_DATADIR/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "its Icon '$icon' is not among the installed icons"
  echo "check_install entry: valid, its icon installed"
}

check_metainfo() {
  need appstreamcli
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused $metainfo"
  appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli refused the installed tree"
}

# start_to_title <folder> [VAR=value...] <command>...: a fresh Xvfb (xvfb_pid), and the command
# run in the folder under it with a per-user folder of its own (game_pid; its output in
# $run/game.log), until the game reports its title up; fails when it ends first or is not up in
# VSM_TITLE_SECONDS.
start_to_title() {
  local folder="$1"
  shift
  xvfb_pid=""
  game_pid=""
  trap '[ -n "$game_pid" ] && vsm_stop "$game_pid"; [ -n "$xvfb_pid" ] && vsm_stop "$xvfb_pid"' EXIT
  vsm_start_display "$run" 800x600 "$run/xvfb.log" || fail "Xvfb did not start"
  # A desktop's signals, whatever started the script (vsm_start).
  (cd "$folder" && exec env --default-signal -u VSM_RESOURCES XDG_DATA_HOME="$run/home" HOME="$run/home" SDL_VIDEODRIVER=x11 \
    ALSOFT_DRIVERS=null "$@" >"$run/game.log" 2>&1) &
  game_pid=$!
  vsm_wait_ready "$run/game.log" "$game_pid" "$VSM_TITLE_SECONDS"
  case $? in
  1) game_failed "the game ended before its title was up" ;;
  2) game_failed "the game did not report its title up within $VSM_TITLE_SECONDS s" ;;
  esac
}

# game_failed <reason>: fails with the reason, how the game ended and the last lines of its output.
game_failed() {
  vsm_game_failed "check_install $step" "$run" "$*"
  exit 1
}

# close_to_status_0 <window>: the window's close request, then the game's end with status 0.
close_to_status_0() {
  /usr/bin/python3 "$here/../xvfb/window_request.py" close "$1" || fail "the close request was not sent"
  vsm_wait_until 30 vsm_gone "$game_pid" || game_failed "the game was still running 30 s after the close request"
  vsm_keep_exit_status "$run"
  [ "$(cat "$run/status")" = 0 ] || game_failed "the game did not end with status 0 on the close request"
}

check_title() {
  need Xvfb xdotool python3
  source "$here/../xvfb/display.sh"
  # A folder for each step that starts the game so: the games layout's and the desktop entry's
  # checks may run side by side, each with its display and game.
  local run="$work/$step" exec_line
  rm -rf "$run"
  mkdir -p "$run/home" "$run/elsewhere"
  # The command as a desktop runs it: the Exec line's words (it holds no field codes or quotes).
  exec_line="$(sed -n 's/^Exec=//p' "$entry" | head -n 1)"
  [ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
  case "$exec_line" in *%* | *\"* | *\'* | *\\*) fail "unexpected Exec line: $exec_line" ;; esac
  local -a command
  read -r -a command <<<"$exec_line"
  local path="$prefix/$VSM_BINDIR:$PATH" found
  found="$(PATH="$path" command -v "${command[0]}")"
  [ "$found" = "$prefix/$VSM_BINDIR/vessamoor" ] ||
    fail "Exec's ${command[0]} is not the installed game, with the prefix's bin first on PATH: '$found'"

  local log="$run/game.log"
  start_to_title "$run/elsewhere" PATH="$path" XDG_CONFIG_HOME="$run/home/config" "${command[@]}"
  if grep -E -i "cannot|could not|not loaded|missing|does not hold|nie mozna|not found" "$log" >&2; then
    fail "the installed game missed some of its resources"
  fi
  local window
  window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] || fail "no game window found"
  close_to_status_0 "$window"
  echo "check_install title: the installed game reached its title and ended on the close request"
}

# ---- The game as a command, its manual page, its metainfo and menu entry, its window's icon.

game="$prefix/$VSM_BINDIR/vessamoor"
manual="$prefix/$VSM_MANDIR/man6/vessamoor.6"
# Debian's own, which has the picture library the build uses (another python3 may come first on PATH).
py=/usr/bin/python3

# run_command <name> <argument>...: the installed game with these arguments, given no display (a
# game that tried to open one would end with status 1) and a per-user folder of its own that must
# stay empty; its output in $run/out and $run/err, its status in $status (124 after 60 s).
run_command() {
  run="$work/$1"
  shift
  rm -rf "$run"
  mkdir -p "$run/home"
  (cd "$run" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u VSM_RESOURCES \
    HOME="$run/home" XDG_DATA_HOME="$run/home/share" timeout 60 "$game" "$@" >"$run/out" 2>"$run/err")
  status=$?
  [ "$status" != 124 ] || fail "'vessamoor $*' was still running 60 s after it started"
  local touched
  touched="$(cd "$run/home" && find . -mindepth 1)"
  [ -z "$touched" ] || fail "'vessamoor $*' made files in its per-user folder:"$'\n'"$touched"
}

check_version() {
  need timeout "$py"
  run_command version --version
  [ "$status" = 0 ] || fail "--version ended with status $status: $(cat "$run/err")"
  [ ! -s "$run/err" ] || fail "--version wrote on standard error: $(cat "$run/err")"
  [ "$(cat "$run/out")" = "Vessamoor $VSM_VERSION" ] && [ "$(wc -l <"$run/out")" = 1 ] ||
    fail "--version printed '$(cat "$run/out")', not the line 'Vessamoor $VSM_VERSION'"
  # A software centre shows the metainfo's newest release as the version installed.
  local release
  release="$("$py" -c 'import sys, xml.etree.ElementTree as T
r = T.parse(sys.argv[1]).getroot().find("releases/release")
print("" if r is None else r.get("version", ""))' "$metainfo")" || fail "the metainfo cannot be read"
  [ "$release" = "$VSM_VERSION" ] || fail "the metainfo's newest release is '$release', the game's version $VSM_VERSION"
  echo "check_install version: Vessamoor $VSM_VERSION, as the metainfo's newest release"
}

check_help() {
  need timeout
  run_command help --help
  [ "$status" = 0 ] || fail "--help ended with status $status: $(cat "$run/err")"
  [ ! -s "$run/err" ] || fail "--help wrote on standard error: $(cat "$run/err")"
  [ "$(head -n 1 "$run/out")" = "Usage: vessamoor [--help | --version]" ] ||
    fail "--help does not start with the usage:"$'\n'"$(cat "$run/out")"
  local option
  for option in --help --version; do
    grep -q -- "^  $option " "$run/out" || fail "--help does not list $option:"$'\n'"$(cat "$run/out")"
  done
  echo "check_install help: the usage and both options"
}

check_usage() {
  need timeout
  local argument
  # A mistyped option, an option of another program, a file the game does not open.
  for argument in --versoin -h level.tsc; do
    run_command usage "$argument"
    [ "$status" = 2 ] || fail "'vessamoor $argument' ended with status $status, not 2"
    [ ! -s "$run/out" ] || fail "'vessamoor $argument' wrote on standard output: $(cat "$run/out")"
    [ "$(wc -l <"$run/err")" = 1 ] || fail "'vessamoor $argument' wrote not one line:"$'\n'"$(cat "$run/err")"
    grep -qF "'$argument'" "$run/err" && grep -qF "usage: vessamoor [--help | --version]" "$run/err" ||
      fail "'vessamoor $argument' did not name it and the usage: $(cat "$run/err")"
  done
  echo "check_install usage: each unknown argument refused in one line, status 2"
}

check_manual() {
  need groff timeout
  [ -f "$manual" ] || fail "no manual page at $manual"
  local rendered="$work/manual.txt" warnings="$work/manual.warnings"
  groff -man -ww -Tutf8 "$manual" >"$rendered" 2>"$warnings" || fail "groff failed on $manual"
  [ ! -s "$warnings" ] || fail "groff warns about $manual:"$'\n'"$(cat "$warnings")"
  if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man --warnings -l "$manual" >/dev/null 2>"$warnings" || fail "man failed on $manual"
    [ ! -s "$warnings" ] || fail "man warns about $manual:"$'\n'"$(cat "$warnings")"
  fi
  # Section headings are set in bold, by overstriking: read them plain.
  sed -i 's/.\x08//g' "$rendered"
  local section
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS"; do
    grep -qx "$section" "$rendered" || fail "the manual page has no section $section"
  done
  grep -q "^Vessamoor $VSM_VERSION " "$rendered" || fail "the manual page is not of version $VSM_VERSION"
  # Every option that --help lists, described.
  run_command manual --help
  local option listed=0
  for option in $(sed -n 's/^  \(--[a-z-]*\) .*/\1/p' "$run/out"); do
    listed=$((listed + 1))
    sed -n '/^OPTIONS$/,/^ENVIRONMENT$/p' "$rendered" | grep -q "^       $option\b" ||
      fail "the manual page's OPTIONS do not describe $option"
  done
  [ "$listed" -gt 0 ] || fail "--help lists no options"
  # Every variable the game reads, named, but for the knobs of its own tests and benchmarks.
  local name
  for name in $(grep -rhoE 'getenv\("[A-Z_]+"\)' "$VSM_SOURCE/src" | sed 's/getenv("\(.*\)")/\1/' | sort -u); do
    case "$name" in VSM_QUIT_AFTER_FRAMES | VSM_FRAME_TIMES) continue ;; esac
    sed -n '/^ENVIRONMENT$/,/^FILES$/p' "$rendered" | grep -q "^       $name\( \|$\)" ||
      fail "the manual page's ENVIRONMENT does not describe $name, which the game reads"
  done
  # Every signal the game takes as a close request, named where its exit status 0 is (SIGTERM and
  # SIGINT are the video library's), and the status a start with no /dev/null ends with.
  local statuses signal
  statuses="$(sed -n '/^EXIT STATUS$/,$p' "$rendered" | tr '\n' ' ')"
  for signal in SIGTERM SIGINT $(sed -n '/kAskingToEnd\[\] = {/,/};/p' "$VSM_SOURCE/src/platform/EndingSignals.cpp" |
    grep -oE 'SIG[A-Z0-9]+' | sort -u); do
    grep -qE "\b$signal\b" <<<"$statuses" || fail "the manual page's EXIT STATUS does not name $signal, which the game takes as a close"
  done
  local status
  status="$(sed -n 's/.*NO_STANDARD_DESCRIPTORS_STATUS = \([0-9]*\);.*/\1/p' "$VSM_SOURCE/src/platform/StandardDescriptors.h")"
  [ -n "$status" ] || fail "no NO_STANDARD_DESCRIPTORS_STATUS in src/platform/StandardDescriptors.h"
  sed -n '/^EXIT STATUS$/,$p' "$rendered" | grep -qE "^       $status( |$)" ||
    fail "the manual page's EXIT STATUS does not list $status, the status of a start with no /dev/null"
  echo "check_install manual: installed, no warnings, its options, variables, closing signals and statuses described"
}

check_appstream() {
  need appstreamcli appstream-util
  local said
  said="$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1)" || fail "appstreamcli refused $metainfo:"$'\n'"$said"
  # Errors, warnings, infos and pedantic notes each start a line with their letter.
  ! grep -E '^[EWIP]: ' <<<"$said" >&2 || fail "appstreamcli --pedantic has notes on $metainfo"
  appstream-util validate-relax --nonet "$metainfo" >&2 || fail "appstream-util refused $metainfo"
  echo "check_install appstream: no notes, accepted by both"
}

check_menu() {
  need desktop-file-validate
  local said
  said="$(desktop-file-validate "$entry" 2>&1)"
  [ -z "$said" ] || fail "desktop-file-validate has something to say about $entry:"$'\n'"$said"
  local key
  for key in GenericName Keywords; do
    [ -n "$(sed -n "s/^$key=//p" "$entry")" ] || fail "the desktop entry has no $key"
  done
  # A menu hides an entry whose TryExec it cannot find: with the prefix's bin on PATH, it is the game.
  local try found
  try="$(sed -n 's/^TryExec=//p' "$entry")"
  [ -n "$try" ] || fail "the desktop entry has no TryExec"
  found="$(PATH="$prefix/$VSM_BINDIR:$PATH" command -v "$try")"
  [ "$found" = "$game" ] || fail "TryExec $try is not the installed game, with the prefix's bin first on PATH: '$found'"
  echo "check_install menu: no hints, TryExec finds the game"
}

# The width and height that a PNG's header declares.
png_size() {
  "$py" -c 'import struct, sys
with open(sys.argv[1], "rb") as f: head = f.read(24)
print("%d x %d" % struct.unpack(">II", head[16:24]))' "$1"
}

# same_icon <png> <xprop's "=$0+" line>: whether the property holds the picture, its width and
# height and then one 0xAARRGGBB word a pixel, row by row; what differs on standard error.
same_icon() {
  "$py" -c 'import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGBA")
words = [int(w) for w in sys.argv[2].split("=", 1)[1].split(",")]
w, h = picture.size
want = [w, h] + [a << 24 | r << 16 | g << 8 | b for r, g, b, a in picture.getdata()]
if words[:len(want)] != want:
    wrong = [i for i, (x, y) in enumerate(zip(words, want)) if x != y]
    print("%d of %d words differ, the first at %d: %#x, not %#x" % (len(wrong), len(want), wrong[0] if wrong else len(words),
          words[wrong[0]] if wrong else 0, want[wrong[0]] if wrong else 0), file=sys.stderr)
    sys.exit(1)' "$1" "$2"
}

check_icon() {
  need Xvfb xdotool xprop "$py"
  "$py" -c 'import PIL' 2>/dev/null || { echo "check_install icon: python3-pil is not installed" >&2; exit 77; }
  source "$here/../xvfb/display.sh"
  local run="$work/icon" shipped expected
  rm -rf "$run"
  mkdir -p "$run/home"
  shipped="$prefix/$VSM_GAME_DATADIR/gfx/window-icon.png"
  [ -f "$shipped" ] || fail "the window's icon is not installed: $shipped"
  expected="Icon ($(png_size "$shipped")):"
  local log="$run/game.log"
  start_to_title "$run" "$game"
  local window
  window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] || fail "no game window found"
  # Set as the window is made, long before the title is up; a slow display is given 30 s all the same.
  icon_declared() { xprop -id "$window" _NET_WM_ICON 2>&1 | grep -qF "$expected"; }
  vsm_wait_until 30 icon_declared ||
    fail "the window's _NET_WM_ICON is not the $expected shipped: $(xprop -id "$window" _NET_WM_ICON 2>&1 | head -n 2)"
  local said
  said="$(xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON 2>&1)"
  same_icon "$shipped" "$said" || fail "the window's _NET_WM_ICON is not the picture of $shipped"
  close_to_status_0 "$window"
  echo "check_install icon: the window carries the shipped icon, $expected"
}

# ---- The installed program stripped, and the layout Debian gives games.

check_stripped() {
  need readelf
  local sections size
  sections="$(readelf -S -W "$game" | grep -o -E '\.(debug_[a-z_]+|symtab)' | sort -u | tr '\n' ' ')"
  [ -z "$sections" ] || fail "the installed game keeps its debug information or symbols: $sections"
  size="$(stat -c %s "$game")"
  # 1.7 MB stripped when this was written; the sanitizers' build is several times larger.
  if [ -z "${VSM_SANITIZE:-}" ] && [ "$size" -gt $((4 * 1024 * 1024)) ]; then
    fail "the installed game is $size bytes, over 4 MB"
  fi
  echo "check_install stripped: no debug information or symbol table, $size bytes"
}

# Debian's games layout (games/, share/games/vessamoor) from the build's own game: a tree configured
# as a distribution that keeps games apart configures it, and never built. The layout is no part
# of the game, which finds its data from its own folder, so that tree compiles the game's sources
# as the build did (told apart here, should a folder ever be built into it) and the build's game
# is put where that tree's install takes it from. Installed under another stage: the files where
# that layout puts them and the desktop's where desktops look, then the installed game started
# from its desktop entry finds its data from there.
check_layout() {
  need "$py"
  local tree="$work/layout-tree"
  rm -rf "$tree"
  mkdir -p "$work"
  "$VSM_CMAKE" -S "$VSM_SOURCE" -B "$tree" -G "$VSM_GENERATOR" -DCMAKE_BUILD_TYPE="$VSM_BUILD_TYPE" \
    -DCMAKE_C_COMPILER="$VSM_CC" -DCMAKE_CXX_COMPILER="$VSM_CXX" -DVSM_WERROR="$VSM_WERROR" \
    -DVSM_TESTS=OFF -DVSM_BENCH=OFF -DVSM_ASSETS=OFF -DVSM_RESOURCES_FROM="$VSM_BUILT_RESOURCES" \
    -DVSM_INSTALL_BINDIR=games -DVSM_INSTALL_DATADIR=share/games/vessamoor >"$work/layout.log" 2>&1 ||
    { tail -40 "$work/layout.log" >&2; fail "configuring for the games layout failed"; }
  # Each of the game's sources compiled by the same command in both, but for the folder's name.
  "$py" - "$tree" "$VSM_BUILD" "$VSM_SOURCE/src/" <<'PY' ||
import json, sys
tree, build, sources = sys.argv[1:]
def commands(folder):
    with open(folder + "/compile_commands.json") as f:
        return {e["file"]: e["command"].replace(folder, "<build>") for e in json.load(f)}
built, laid = commands(build), commands(tree)
game = sorted(f for f in laid if f.startswith(sources))
differ = [f for f in game if built.get(f) != laid[f]]
for f in differ:
    print("  %s\n    build:  %s\n    layout: %s" % (f, built.get(f), laid[f]), file=sys.stderr)
if not game:
    print("no source of the game among the layout's compile commands", file=sys.stderr)
sys.exit(1 if differ or not game else 0)
PY
    fail "the games layout compiles the game otherwise than the build (above): it needs a build of its own"
  cp -p "$VSM_BUILD/vessamoor" "$tree/vessamoor" || fail "the build's game cannot be copied into $tree"
  VSM_BUILD="$tree"
  VSM_BINDIR=games
  VSM_GAME_DATADIR=share/games/vessamoor
  stage="$work/layout-stage"
  prefix="$stage/usr"
  entry="$prefix/$VSM_DATADIR/applications/$id.desktop"
  game="$prefix/$VSM_BINDIR/vessamoor"
  stage_install
  check_files
  check_title
  echo "check_install layout: the build's game installs in the games layout and finds its data"
}

# ---- Installs that lost their resources.

# copy_install <folder>: a copy of the installed prefix at <folder>/usr, its files linked to the
# stage's (nothing in the copy may be changed in place: remove a file before writing one of its
# name). Sets copy_game, copy_data (the data folder, ending in "/") and copy_bin.
copy_install() {
  rm -rf "$1"
  mkdir -p "$1"
  # Linked where the folder is on the stage's file system, else copied.
  cp -al "$prefix" "$1/usr" 2>/dev/null || { rm -rf "$1/usr" && cp -a "$prefix" "$1/usr"; } ||
    fail "the install cannot be copied to $1"
  copy_bin="$1/usr/$VSM_BINDIR"
  copy_game="$copy_bin/vessamoor"
  copy_data="$1/usr/$VSM_GAME_DATADIR/"
}

# half_unpack <data folder>: its gfx emptied, as a data package whose pictures were never unpacked.
half_unpack() {
  find "$1/gfx" -mindepth 1 -delete || fail "cannot empty $1/gfx"
}

# The count of files under <folder>.
files_under() { find "$1" -type f | wc -l; }

# run_lacking <work> [env assignments...]: the copy's game with no display and no sound, its
# output in <work>/out and <work>/err, its status in $status (124 after 60 s). Run as nobody when
# this is root, who reads files of any mode.
run_lacking() {
  local at="$1"
  shift
  mkdir -p "$at/home"
  chmod 777 "$at/home"
  local -a as=()
  if [ "$(id -u)" = 0 ]; then as=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
  (cd "$at" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u VSM_RESOURCES \
    HOME="$at/home" XDG_DATA_HOME="$at/home/share" ALSOFT_DRIVERS=null "$@" \
    "${as[@]}" timeout 60 "$copy_game" >"$at/out" 2>"$at/err")
  status=$?
  [ "$status" != 124 ] || fail "the copy's game in $at was still running 60 s after it started"
}

# told <what> <text>: the game's standard error holds the text, as one fixed string.
told() {
  grep -qF -- "$2" "$run/err" || fail "$1: standard error does not say '$2':"$'\n'"$(cat "$run/err")"
}

check_lacking() {
  need timeout setpriv
  local base="$work/lacking" shipped
  rm -rf "$base"
  if [ "$(id -u)" = 0 ]; then
    # The copies run as nobody, who must reach them: the build may lie under a folder only its
    # owner may enter (a clone in a mktemp -d folder, say).
    base="$(mktemp -d "${TMPDIR:-/tmp}/vsm-lacking.XXXXXX")" || fail "no scratch folder"
    chmod 755 "$base"
    lacking_scratch="$base"
    trap 'rm -rf "$lacking_scratch"' EXIT
  fi
  shipped="$(($(files_under "$prefix/$VSM_GAME_DATADIR") - 1))"

  # A data package half unpacked: the count, the first few named, the rest counted, once.
  run="$base/half"
  copy_install "$run"
  local pictures
  pictures="$(files_under "$copy_data/gfx")"
  half_unpack "$copy_data"
  run_lacking "$run"
  [ "$status" = 1 ] || fail "half unpacked: status $status, not 1:"$'\n'"$(cat "$run/err")"
  told "half unpacked" "Vessamoor cannot start: of the $shipped files of its resources in $copy_data, $pictures are missing:"
  told "half unpacked" "and $((pictures - 5)) more"
  [ "$(grep -c "(missing)" "$run/err")" = 5 ] || fail "half unpacked: not five files named:"$'\n'"$(cat "$run/err")"
  [ "$(grep -c "cannot start" "$run/err")" = 1 ] || fail "half unpacked: told more than once:"$'\n'"$(cat "$run/err")"

  # No data folder at all: both places looked at, and what to do.
  run="$base/none"
  copy_install "$run"
  rm -rf "$copy_data"
  run_lacking "$run"
  [ "$status" = 1 ] || fail "no data folder: status $status, not 1"
  told "no data folder" "Vessamoor cannot find its resources: neither $copy_bin/resources/ nor $copy_data holds"
  told "no data folder" "set VSM_RESOURCES to the folder that holds them"
  ! grep -qF ".BCA" "$run/err" || fail "no data folder: an archive's path is made up:"$'\n'"$(cat "$run/err")"

  # VSM_RESOURCES naming the executable's folder, where nothing is.
  run="$base/named"
  copy_install "$run"
  run_lacking "$run" VSM_RESOURCES="$copy_bin"
  [ "$status" = 1 ] || fail "VSM_RESOURCES wrong: status $status, not 1"
  told "VSM_RESOURCES wrong" "the folder $copy_bin/ named by VSM_RESOURCES does not hold"
  ! grep -qF ".BCA" "$run/err" || fail "VSM_RESOURCES wrong: an archive's path is made up:"$'\n'"$(cat "$run/err")"

  # An archive the player may not read: a copy of its own, the stage's file kept as it is.
  run="$base/locked"
  copy_install "$run"
  local archive="$copy_data/data/settings_lp.bca"
  cp "$archive" "$archive.copy" && mv -f "$archive.copy" "$archive" && chmod 000 "$archive" ||
    fail "cannot lock $archive"
  run_lacking "$run"
  [ "$status" = 1 ] || fail "unreadable archive: status $status, not 1"
  told "unreadable archive" "data/settings_lp.bca (cannot be read: Permission denied)"
  ! grep -qi "corrupted" "$run/err" || fail "unreadable archive: called corrupted:"$'\n'"$(cat "$run/err")"

  # Empty folders of resources beside the game: passed over for the data folder, so the game goes
  # on to the display it does not have.
  run="$base/hollow"
  copy_install "$run"
  mkdir -p "$copy_bin/resources/gfx" "$copy_bin/resources/sfx" "$copy_bin/resources/data"
  run_lacking "$run"
  ! grep -qiE "resources|\.BCA|corrupted" "$run/err" ||
    fail "empty folders beside the game were taken for its resources:"$'\n'"$(cat "$run/err")"
  echo "check_install lacking: each broken copy told its cause once and ended with status 1"
}

# start_half_unpacked <name>: a half-unpacked copy's game under Xvfb (x11, no sound), output in
# $run/game.log; sets run, game_pid and xvfb_pid, and stops both when the script ends.
# The fonts the video library's message boxes ask the X server for.
box_fonts='-*-*-medium-r-normal--*-120-*-*-*-*-*-*'

start_half_unpacked() {
  need Xvfb xdotool xlsfonts
  source "$here/../xvfb/display.sh"
  run="$work/$1"
  copy_install "$run"
  half_unpack "$copy_data"
  mkdir -p "$run/home"
  xvfb_pid=""
  game_pid=""
  trap '[ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null && vsm_stop "$game_pid"; [ -n "$xvfb_pid" ] && vsm_stop "$xvfb_pid"' EXIT
  vsm_start_display "$run" 800x600 "$run/xvfb.log" || fail "Xvfb did not start"
  # The video library draws its boxes in the X core fonts: without them (Debian's xfonts-base)
  # no box can show, and the game says its message on standard error alone.
  if [ -z "$(xlsfonts -fn "$box_fonts" 2>/dev/null | head -n 1)" ]; then
    echo "check_install $step: the display has no X core font for a message box (xfonts-base)" >&2
    exit 77
  fi
  (cd "$run" && exec env --default-signal -u VSM_RESOURCES XDG_DATA_HOME="$run/home" HOME="$run/home" SDL_VIDEODRIVER=x11 \
    ALSOFT_DRIVERS=null "$copy_game" >"$run/game.log" 2>&1) &
  game_pid=$!
}

# A box is a top-level window of the game's name: the game's own window is never made here.
boxes() { vsm_windows_named Vessamoor; }
a_box() { [ -n "$(boxes)" ]; }

check_onebox() {
  start_half_unpacked onebox
  local seen="" w answered_at=-10 end=$((SECONDS + VSM_TITLE_SECONDS))
  while ! vsm_gone "$game_pid"; do
    [ "$SECONDS" -lt "$end" ] ||
      fail "the game was still running $VSM_TITLE_SECONDS s after it started: $(vsm_box_report "$run" "$game_pid")"
    ! grep -qsxF "$VSM_READY_LINE" "$run/game.log" || fail "a half-unpacked copy showed its title"
    for w in $(boxes); do
      case " $seen " in *" $w "*) ;; *)
        [ -z "$seen" ] || { cat "$run/game.log" >&2; fail "a second box was shown"; }
        seen="$w"
        box_shown_at=$SECONDS
        # For whoever looks into a failure.
        command -v import >/dev/null 2>&1 && import -window root "$run/box.png" 2>/dev/null ;;
      esac
      vsm_answer_box_in_turn "$w"
    done
    sleep 0.2
  done
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ -n "$seen" ] || { cat "$run/game.log" >&2; fail "the game ended without a box"; }
  [ "$status" = 1 ] || { cat "$run/game.log" >&2; fail "the game ended with status $status, not 1"; }
  ! grep -qsxF "$VSM_READY_LINE" "$run/game.log" || fail "a half-unpacked copy showed its title"
  echo "check_install onebox: one box, then the end with status 1"
}

check_boxgone() {
  start_half_unpacked boxgone
  vsm_wait_until "$VSM_TITLE_SECONDS" a_box || fail "no box was shown within $VSM_TITLE_SECONDS s"
  kill -9 "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=""
  no_box() { [ -z "$(boxes)" ]; }
  vsm_wait_until 30 no_box || fail "the box was still on the screen 30 s after its game was killed"
  echo "check_install boxgone: the box went with its game"
}

case "$step" in
stage) stage_install ;;
files) check_files ;;
entry) check_entry ;;
metainfo) check_metainfo ;;
title) check_title ;;
version) check_version ;;
help) check_help ;;
usage) check_usage ;;
manual) check_manual ;;
appstream) check_appstream ;;
menu) check_menu ;;
icon) check_icon ;;
stripped) check_stripped ;;
layout) check_layout ;;
lacking) check_lacking ;;
onebox) check_onebox ;;
boxgone) check_boxgone ;;
*)
  echo "check_install: no step '$step'" >&2
  exit 64
  ;;
esac

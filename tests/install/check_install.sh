#!/usr/bin/env bash
# The game as an installed copy: `cmake --install` into a scratch prefix under DESTDIR, then the
# checks of what it put there. One step a call, the install first:
#   stage     installs the build into <work>/stage with the prefix /usr
#   files     the prefix holds exactly the game, its resources, its desktop entry, metainfo and icons
#   entry     desktop-file-validate on the desktop entry; its icon is installed
#   metainfo  appstreamcli validate on the metainfo, and on the installed tree (the metainfo's
#             desktop entry found)
#   title     the command of the desktop entry's Exec line, with the prefix's bin on PATH, started
#             under Xvfb from another working folder with no VSM_RESOURCES: the game reports its
#             title up with no load failure and ends with status 0 on a close request to its window
#
# Usage: check_install.sh <step>, with in the environment VSM_CMAKE (cmake), VSM_BUILD (the build
# folder), VSM_INSTALL_WORK (a scratch folder), VSM_BUILT_RESOURCES (the built resources folder),
# VSM_APP_ID, VSM_ICON_SIZES ("16 32 ..."), VSM_BINDIR and VSM_DATADIR (the install's folders).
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
# the one from before is put back.
stage_install() {
  local manifest="$VSM_BUILD/install_manifest.txt" kept=""
  rm -rf "$stage"
  mkdir -p "$work"
  if [ -e "$manifest" ]; then
    kept="$work/install_manifest.kept"
    cp -p "$manifest" "$kept"
  fi
  DESTDIR="$stage" "$VSM_CMAKE" --install "$VSM_BUILD" --prefix /usr >"$work/install.log" 2>&1
  local status=$?
  if [ -n "$kept" ]; then mv -f "$kept" "$manifest"; else rm -f "$manifest"; fi
  [ "$status" = 0 ] || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
}

check_files() {
  local expected="$work/expected" actual="$work/actual" size f
  {
    echo "usr/$VSM_BINDIR/vessamoor"
    echo "usr/$VSM_DATADIR/applications/$id.desktop"
    echo "usr/$VSM_DATADIR/metainfo/$id.metainfo.xml"
    for size in $VSM_ICON_SIZES; do
      echo "usr/$VSM_DATADIR/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo "usr/$VSM_DATADIR/icons/hicolor/scalable/apps/$id.svg"
    (cd "$VSM_BUILT_RESOURCES" && find gfx sfx data ! -type d) | sed "s|^|usr/$VSM_DATADIR/vessamoor/|"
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

check_title() {
  need Xvfb xdotool python3
  source "$here/../xvfb/display.sh"
  local run="$work/title" exec_line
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

  xvfb_pid=""
  game_pid=""
  trap '[ -n "$game_pid" ] && vsm_stop "$game_pid"; [ -n "$xvfb_pid" ] && vsm_stop "$xvfb_pid"; wait 2>/dev/null' EXIT
  vsm_start_display "$run" 800x600 "$run/xvfb.log" || fail "Xvfb did not start"
  local log="$run/game.log"
  (cd "$run/elsewhere" && exec env -u VSM_RESOURCES PATH="$path" XDG_DATA_HOME="$run/home" \
    XDG_CONFIG_HOME="$run/home/config" HOME="$run/home" SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null \
    "${command[@]}" >"$log" 2>&1) &
  game_pid=$!
  vsm_wait_ready "$log" "$game_pid" "$VSM_TITLE_SECONDS"
  case $? in
  1) cat "$log" >&2; fail "the game ended before its title was up" ;;
  2) cat "$log" >&2; fail "the game did not report its title up within $VSM_TITLE_SECONDS s" ;;
  esac
  if grep -E -i "cannot|could not|not loaded|missing|does not hold|nie mozna|not found" "$log" >&2; then
    fail "the installed game missed some of its resources"
  fi
  local window
  window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] || fail "no game window found"
  python3 "$here/../xvfb/window_request.py" close "$window" || fail "the close request was not sent"
  vsm_wait_until 30 vsm_gone "$game_pid" || fail "the game was still running 30 s after the close request"
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" = 0 ] || { cat "$log" >&2; fail "the game ended with status $status"; }
  echo "check_install title: the installed game reached its title and ended on the close request"
}

case "$step" in
stage) stage_install ;;
files) check_files ;;
entry) check_entry ;;
metainfo) check_metainfo ;;
title) check_title ;;
*)
  echo "check_install: no step '$step'" >&2
  exit 64
  ;;
esac

#!/usr/bin/env bash
# Starts the real game on a virtual X display of its own with its sound device slow to answer: every
# OpenAL device open sleeps <open seconds> first ("never": it never answers), through slow_open.so
# preloaded into the game alone, as a sound server still starting at login does. What the game plays
# is recorded by OpenAL Soft's wave writer. Once the game has shown its title and the open has
# answered, the title is left to play for <title seconds> (6 unless told) more, a screenshot of it
# is taken, and the game is asked to close (SIGTERM, as a window manager's close does).
#
# Usage: late_device.sh <game executable> <resources folder> <work folder> <slow_open.so>
#        <open seconds|never> [title seconds] [after-title]
# With after-title the open waits for the game's title first (its song started) and then sleeps its
# <open seconds>.
# Leaves in <work folder>: sound.wav (the recording; it begins as the device opens), opens (a line
# "open <ms asked> <ms answered> <device|none>" for each open, ms of the wall clock since the epoch),
# times ("started", "ready", "close" and "ended", the same clock: the launch, the title's readiness
# line seen, the close request and the game's end), game.log, status (the game's exit status) and
# shots/title.png. Exit status: 0 when the game showed its title, played it and ended by itself
# within 30 s of the request; 1 when it did not end (it is then killed), or the open never came;
# 2 when it never reported its title up; 3 when Xvfb did not start; 77 when a tool is missing. The
# reason is on standard error.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
library="$4"
open_seconds="$5"
title_seconds="${6:-6}"
after_title="${7:-}"
here="$(dirname "${BASH_SOURCE[0]}")"

for tool in Xvfb import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "late_device: $tool is not installed" >&2; exit 77; }
done
[ -f "$library" ] || { echo "late_device: $library is not built" >&2; exit 77; }

source "$here/display.sh"
source "$here/screen.sh"

now_ms() { date +%s%3N; }

# The game alone gets the library: the scripts' own tools open no sound device. A sanitized build's
# runtime must come first among the libraries it loads, which a preload prevents: that check is off.
# The game's starter sits beside the work folder, which is emptied as the display starts.
wrap="${work%/}.game"
rm -rf "$wrap"
mkdir -p "$wrap"
after=""
[ -z "$after_title" ] || after="VSM_OPEN_AFTER=$work/title-shown"
printf '#!/bin/sh\nLD_PRELOAD=%s VSM_OPEN_SLEEP=%s VSM_OPEN_LOG=%s %s ASAN_OPTIONS=%s exec %s\n' \
  "$library" "$open_seconds" "$work/opens" "$after" "${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$game" >"$wrap/vessamoor"
chmod +x "$wrap/vessamoor"
game_sound="$work/sound.wav"
window=""

fail() {
  echo "late_device: $*" >&2
  echo "late_device: the game's output:" >&2
  tail -n 20 "$work/game.log" >&2
  exit 1
}

started="$(now_ms)"
vsm_start_game_on_own_display late_device "$wrap/vessamoor" "$resources" "$work"
ready="$(now_ms)"
touch "$work/title-shown"
trap 'vsm_kill_own_display; rm -rf "$wrap"' EXIT
mkdir -p "$work/shots"
{
  echo "started $started"
  echo "ready $ready"
} >"$work/times"

# The open answers <open seconds> after it was asked, on a busy machine later: what a machine many
# times busier needs. A device that never answers is waited for as long as the title is played.
if [ "$open_seconds" = never ]; then
  sleep "$title_seconds"
else
  vsm_wait_until 120 grep -q '^open .* device$' "$work/opens" 2>/dev/null || fail "the device never opened"
  answered="$(awk '/ device$/ { print $3; exit }' "$work/opens")"
  [ "$answered" -gt "$ready" ] || answered="$ready"
  left=$(((answered + title_seconds * 1000 - $(now_ms)) / 1000 + 1))
  [ "$left" -le 0 ] || sleep "$left"
fi
shot "$work/shots/title.png"
echo "close $(now_ms)" >>"$work/times"
kill -TERM "$game_pid"
vsm_wait_until 30 vsm_gone "$game_pid" || fail "the game was still running 30 s after the close request"
echo "ended $(now_ms)" >>"$work/times"
vsm_keep_exit_status "$work"
exit 0

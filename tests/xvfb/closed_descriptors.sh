#!/usr/bin/env bash
# Starts the real game with an empty per-user folder on a virtual X display of its own with some of
# its standard descriptors closed, as some launchers and service managers start programs:
#   all     standard input, output and error closed (`vessamoor <&- >&- 2>&-`);
#   output  standard output closed (`vessamoor >&-`), its error stream in <work folder>/game.log;
#   error   standard error closed (`vessamoor 2>&-`), its output in <work folder>/game.log.
# Its sound goes to ALSA's default device made the PulseAudio plugin, with no sound server: as they
# find none, ALSA and OpenAL Soft print their errors to standard error, while the game loads. The
# game must show its title and go on drawing (the first player is named and the main menu reached),
# and a SIGTERM must end it with status 0, its options written again. No file of its per-user folder
# may then hold a byte the game or a library printed: the lock file stays empty, as the game leaves
# it, and no save holds a printed line.
#
# Usage: closed_descriptors.sh <game executable> <resources folder> <work folder> all|output|error
# Exit status: 0 when all that held (the game's own exit status is in <work folder>/status); 1 when a
# step was not seen or the game was still running 30 s after the SIGTERM (it is then killed); 4 when
# it ended without writing the options document; 5 when a file of the per-user folder held what was
# printed, or the lock file was not empty; 6 when the sound libraries printed nothing (the test did
# not reach them); 3 when Xvfb did not start or no window was found; 77 when a tool is missing. The
# reason is on standard error (also in <work folder>/report, with the game's exit status when it
# ended); screenshots are in <work folder>/shots.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
how="$4"
here="$(dirname "${BASH_SOURCE[0]}")"

case "$how" in
all | output | error) ;;
*)
  echo "closed_descriptors: say all, output or error, not '$how'" >&2
  exit 64
  ;;
esac
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "closed_descriptors: $tool is not installed" >&2; exit 77; }
done

source "$here/display.sh"
source "$here/screen.sh"

fail() { vsm_screen_failed closed_descriptors "$*"; }

vsm_own_display closed_descriptors "$work"
mkdir -p "$work/shots"
user="$work/home/vessamoor"

# ALSA's default device is the PulseAudio plugin (libasound2-plugins), and the server it names is a
# socket nobody listens on: the plugin and OpenAL Soft each say so on standard error.
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$work/asound.conf"
printf '[general]\ndrivers = alsa\n' >"$work/alsoft.conf"
start=(XDG_DATA_HOME="$work/home" VSM_RESOURCES="$resources" SDL_VIDEODRIVER=x11
  ALSA_CONFIG_PATH="$work/asound.conf" ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=alsa
  PULSE_SERVER="unix:$work/no-sound-server")
# The descriptors are closed by a shell that then becomes the game: a command started in the
# background gets /dev/null as its input unless that very command redirects it.
case "$how" in
all) vsm_start game_pid "${start[@]}" sh -c 'exec "$0" <&- >&- 2>&-' "$game" ;;
output) vsm_start game_pid "${start[@]}" sh -c 'exec "$0" >&-' "$game" 2>"$work/game.log" ;;
error) vsm_start game_pid "${start[@]}" sh -c 'exec "$0" 2>&-' "$game" >"$work/game.log" ;;
esac

# No readiness line can be read in every way: the title is waited for on the screen.
reach_main_menu_unread closed_descriptors

# Written at start and as the player was named; only the exit save can bring it back now.
rm -f "$user/data/options.tsc"
kill -TERM "$game_pid"
vsm_wait_until 30 vsm_gone "$game_pid" || {
  vsm_game_failed closed_descriptors "$work" "the game was still running 30 s after SIGTERM"
  exit 1
}
vsm_keep_exit_status "$work"
[ -s "$user/data/options.tsc" ] || {
  vsm_game_failed closed_descriptors "$work" "the game ended without its exit save after SIGTERM"
  exit 4
}

# What the game and the sound libraries print, in any of the per-user folder's files: the game's own
# lines whole (a player's file names the game's world "vessamoor" too), the libraries' by their
# marks. The lock file is made empty and never written.
lines='^(vessamoor|vessamoor: .*|no sound device|sound device lost)$|ALSA lib|AL lib|PulseAudio'
printed="$(grep -rlaE "$lines" "$user" 2>/dev/null)"
if [ -n "$printed" ] || [ -s "$user/.lock" ]; then
  {
    echo "closed_descriptors: the per-user folder holds what was printed"
    [ ! -s "$user/.lock" ] || echo "the lock file holds $(wc -c <"$user/.lock") bytes"
    for file in $printed; do
      echo "$file:"
      grep -aE "$lines" "$file" | head -n 5
    done
    vsm_game_report "$work"
  } | tee "$work/report" >&2
  exit 5
fi
# The error stream kept shows that the libraries did print, and so that they were reached.
if [ "$how" = output ] && ! grep -qE 'ALSA|AL lib' "$work/game.log"; then
  vsm_game_failed closed_descriptors "$work" "the sound libraries printed nothing on standard error"
  exit 6
fi
exit 0

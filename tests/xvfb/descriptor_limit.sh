#!/usr/bin/env bash
# Starts the real game on a virtual X display of its own with a low limit on open files:
#   soft  a soft limit of 16 (`prlimit --nofile=16:`, as `ulimit -Sn 16`), the hard limit left as
#         it is, and an empty per-user folder: the game must play as with no limit: no file
#         refused, the title's name prompt taking the first player's name, the main menu reached,
#         and a SIGTERM ending it with status 0, its options written again;
#   hard  a limit of 16, soft and hard (`prlimit --nofile=16`, as `ulimit -n 16`), and a returning
#         player's folder (options, hiscores, a profile with a campaign level and an endless game
#         to resume): the game must say so in one message box before any window of its own, and end;
#   hard-chld-ignored  as hard, the game started with SIGCHLD ignored, as a parent that ignores it
#         hands it on through exec: the box must show and be answered all the same, and its text
#         must not be printed as well (the video library waits for the process that shows its box);
#   hard48  a limit of 48, soft and hard, above what the game needs, and an empty per-user folder:
#         the game must start and end as soft does;
#   hard22  the same at a limit of 22, the least the game accepts (DESCRIPTORS_NEEDED beside the
#         standard three);
#   taken  started as soft, and once at the main menu every descriptor it may still open taken from
#         it (its limit lowered to 3 from outside, `prlimit --pid`), then SIGTERM: its exit save
#         cannot open its files. What it tells and its status are left for the caller to judge.
# Its sound goes nowhere.
#
# Usage: descriptor_limit.sh <game executable> <resources folder> <work folder> soft|hard|hard-chld-ignored|hard48|hard22|taken
# Exit status: 0 when all that held (the game's own exit status is in <work folder>/status; for
# hard, <work folder>/boxes holds how many boxes showed and <work folder>/box.png the screen with
# the first); 1 when a step was not seen, the game opened its window where it should not have, or
# it was still running when it should have ended (it is then killed); 4 when it ended without
# writing its options (soft, hard48, hard22), or wrote them (taken); 5 when a file of the per-user
# folder was made, removed or changed (hard: <work folder>/changed names them); 6 when it refused a
# file of its own (soft, hard48, hard22); 3 when Xvfb did not start or no window was found; 77 when
# a tool is missing. The reason is on standard error (also in <work folder>/report); screenshots are
# in <work folder>/shots.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
how="$4"
here="$(dirname "${BASH_SOURCE[0]}")"

# What the game is started with before the limit, beside a desktop's signals (vsm_start).
ignoring=()
case "$how" in
soft) limit=16: ;;
hard) limit=16 ;;
hard-chld-ignored)
  # Inside vsm_start's env --default-signal, which would otherwise give SIGCHLD its default back.
  ignoring=(env --ignore-signal=CHLD)
  how=hard
  limit=16
  ;;
hard48) limit=48 ;;
hard22) limit=22 ;;
taken) limit=16: ;;
*)
  echo "descriptor_limit: say soft, hard, hard-chld-ignored, hard48, hard22 or taken, not '$how'" >&2
  exit 64
  ;;
esac
for tool in Xvfb xdotool import convert prlimit; do
  command -v "$tool" >/dev/null 2>&1 || { echo "descriptor_limit: $tool is not installed" >&2; exit 77; }
done

source "$here/display.sh"
source "$here/screen.sh"

fail() { vsm_screen_failed descriptor_limit "$*"; }

vsm_own_display descriptor_limit "$work"
mkdir -p "$work/shots"
user="$work/home/vessamoor"

if [ "$how" = hard ]; then
  # A returning player's folder, as the game leaves it, with the options' keys in an order of their
  # own: a start that rewrote any file would show.
  mkdir -p "$user/data" "$user/profiles"
  : >"$user/.lock"
  printf 'Settings{\n\tmusicVol=8\n\tlastProfile="mira"\n\tsoundVol=2\n\tscreenMode=2\n\tstartingLevel=1\n}\n' \
    >"$user/data/options.tsc"
  printf 'Score0{\n\tname="mira"\n\tscore=4321\n\tgameID=0\n\ttypeID=1\n\tdate="01 Mar 2026"\n\thelpVar="null"\n}\n' \
    >"$user/data/hiscores.dat"
  printf 'Profile{\n\tPortalName="vessamoor"\n\tlevel=2\n\tgameState=1\n\tdifficulty=2\n\tpointsActual=250\n\tpointsTotal=4321\n\tendlessResume=1\n\tendlessPoints=900\n}\n' \
    >"$user/profiles/mira.dat"
  cp -a "$work/home" "$work/before"
fi

# Only the game gets the limit: the script's own tools keep theirs. It gets no descriptor but the
# standard three either (vsm_start), as from a desktop: each one a test runner leaves open would
# take a number below the limit.
vsm_start game_pid XDG_DATA_HOME="$work/home" VSM_RESOURCES="$resources" SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null \
  "${ignoring[@]}" prlimit --nofile="$limit" "$game" >"$work/game.log" 2>&1

if [ "$how" != hard ]; then
  # The title is waited for; a message box instead (a window of the game's name other than its
  # 800x600 one: no window manager frames or resizes it) fails the run at once, as it would wait
  # for its answer.
  end=$((SECONDS + VSM_TITLE_SECONDS))
  until grep -qsxF "$VSM_READY_LINE" "$work/game.log"; do
    vsm_gone "$game_pid" && fail "the game ended before it reported its title up"
    [ "$SECONDS" -lt "$end" ] || fail "the game did not report its title up within $VSM_TITLE_SECONDS s"
    for w in $(vsm_windows_named Vessamoor); do
      size="$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/^ *Geometry: //p')"
      [ -z "$size" ] || [ "$size" = 800x600 ] || fail "a message box ($size) showed before the title"
    done
    sleep 0.2
  done
  reach_main_menu_unread descriptor_limit
  # Written at start and as the player was named; only the exit save can bring it back now.
  rm -f "$user/data/options.tsc"
  if [ "$how" = taken ]; then
    # No number above the standard three is left to open anything with: a save, a message box's
    # display connection, a picture. Lowering one's own process's limits needs no privilege.
    prlimit --pid "$game_pid" --nofile=3:3 || fail "the game's limit on open files could not be lowered"
  fi
  kill -TERM "$game_pid"
  vsm_wait_until 30 vsm_gone "$game_pid" || {
    vsm_game_failed descriptor_limit "$work" "the game was still running 30 s after SIGTERM"
    exit 1
  }
  vsm_keep_exit_status "$work"
  if [ "$how" = taken ]; then
    [ ! -e "$user/data/options.tsc" ] || {
      vsm_game_failed descriptor_limit "$work" "the exit save was written with no descriptor left to write it"
      exit 4
    }
    exit 0
  fi
  [ -s "$user/data/options.tsc" ] || {
    vsm_game_failed descriptor_limit "$work" "the game ended without its exit save after SIGTERM"
    exit 4
  }
  # A file the game could not open is told in a line naming it and why.
  if grep -qE 'cannot be read|Too many open files|not loaded' "$work/game.log"; then
    vsm_game_failed descriptor_limit "$work" "the game refused files of its own: $(grep -cE 'cannot be read|Too many open files|not loaded' "$work/game.log") lines"
    exit 6
  fi
  exit 0
fi

# hard: every box that shows is photographed and answered; the game's own window (800x600: no window
# manager frames or resizes it) must never come up.
end=$((SECONDS + VSM_TITLE_SECONDS))
while ! vsm_gone "$game_pid"; do
  [ "$SECONDS" -lt "$end" ] || {
    vsm_game_failed descriptor_limit "$work" "the game was still running $VSM_TITLE_SECONDS s after it started: $(vsm_box_report "$work" "$game_pid")"
    exit 1
  }
  for w in $(vsm_windows_named Vessamoor); do
    size="$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/^ *Geometry: //p')"
    [ "$size" != 800x600 ] || fail "the game opened its window with a limit of 16 open files"
  done
  vsm_box_turn "$work"
  sleep 0.2
done
vsm_keep_exit_status "$work"
# Counted where they are answered: a box can show, be answered and close between two looks.
echo $box_windows | wc -w >"$work/boxes"
if ! diff -r "$work/before" "$work/home" >"$work/changed" 2>&1; then
  {
    echo "descriptor_limit: the per-user folder changed"
    cat "$work/changed"
    vsm_game_report "$work"
  } | tee "$work/report" >&2
  exit 5
fi
exit 0

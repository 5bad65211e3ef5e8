# Shared by the scripts that play the real game on a virtual X display: screenshots, the colour of
# a pixel, the colour classes of the screens' landmarks, clicks, and waits for what a screen should
# show next. Source it after display.sh; the sourcing script sets work (its work folder), window
# (the game's window, or empty for the whole screen) and game_pid, and defines fail <reason>
# (most as vsm_screen_failed).

# shot <file>: a screenshot of the game's window (of the whole screen when it cannot be had).
shot() {
  if [ -n "${window:-}" ]; then
    import -window "$window" "$1" 2>/dev/null || import -window root "$1" 2>/dev/null
  else
    import -window root "$1" 2>/dev/null
  fi
}

# vsm_screen_failed <script name> <reason>: a step not seen: the screen kept as
# <work>/shots/failure.png, the reason with how the game ended (vsm_game_failed), and the script
# ends with status 1.
vsm_screen_failed() {
  shot "$work/shots/failure.png"
  vsm_game_failed "$1" "$work" "$2"
  exit 1
}

# Prints "r g b" (0-255) of the pixel at x y of a fresh screenshot. The screenshot is cut to that
# pixel and printed as text by the one program that takes it: writing it whole as a picture and
# starting a second program to read it back made the scripts' waits cost a third more CPU.
pixel() {
  local text
  if [ -n "${window:-}" ]; then
    text="$(import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null)" ||
      text="$(import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null)" || return 1
  else
    text="$(import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null)" || return 1
  fi
  # "0,0: (r,g,b)" or "(r,g,b,a)", after a comment line.
  sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' <<<"$text" | grep . || return 1
}

# Colour classes of the screens' landmarks.
is_gold() { local r g b; read -r r g b < <(pixel "$1" "$2") && [ "$r" -ge 120 ] && [ $((r - b)) -ge 50 ]; }
is_parchment() { local r g b; read -r r g b < <(pixel "$1" "$2") && [ "$r" -ge 170 ] && [ "$g" -ge 140 ] && [ $((r - b)) -ge 50 ]; }
is_night() { local r g b; read -r r g b < <(pixel "$1" "$2") && [ "$r" -lt 90 ] && [ "$g" -lt 90 ] && [ "$b" -gt "$r" ]; }
is_sky() { local r g b; read -r r g b < <(pixel "$1" "$2") && [ "$b" -ge 200 ] && [ $((b - r)) -ge 60 ]; }
# The dark brown of the strokes of the scroll's labels.
is_ink() { local r g b; read -r r g b < <(pixel "$1" "$2") && [ "$r" -lt 110 ] && [ "$g" -lt 75 ]; }

# The title screen's name prompt and menu scroll; the main menu (its scroll with the "Change
# player" button below it), the quick-play menu (strokes of its "Time attack" and "Main menu",
# where the main menu's scroll is bare) and the exit question (the scroll alone, "Yes" where the
# menu has "Options").
name_prompt() { is_gold 238 350; }
menu_scroll() { is_parchment 400 250; }
main_menu() { menu_scroll && is_gold 100 537; }
quick_menu() { menu_scroll && is_ink 468 303 && is_ink 459 421; }
exit_question() { menu_scroll && is_gold 360 400 && ! is_gold 100 537; }
game_gone() { ! kill -0 "$game_pid" 2>/dev/null; }

# keep_pointer_moving: from now until the game ends, the pointer moves by a pixel every second,
# as a player's hand on the mouse does, so that the title's attract pages never take the menu
# over. Waiting in wait_for moves it too, but a loaded machine can take longer than the menu's
# quiet time over one look at the screen.
keep_pointer_moving() {
  (
    local step=1
    while kill -0 "$game_pid" 2>/dev/null; do
      xdotool mousemove_relative -- "$step" 0 2>/dev/null
      step=$((-step))
      sleep 1
    done
  ) &
}

jiggle=1
# Waits up to $1 seconds for the check named $2; the pointer keeps moving by a pixel meanwhile,
# so the title's attract mode never takes over the menu.
wait_for() {
  local seconds="$1" check="$2" end
  end=$((SECONDS + seconds))
  while [ "$SECONDS" -le "$end" ]; do
    game_gone && [ "$check" != game_gone ] && fail "the game ended while waiting for $check"
    "$check" && return 0
    xdotool mousemove_relative -- "$jiggle" 0
    jiggle=$((-jiggle))
    sleep 0.25
  done
  return 1
}

click() {
  xdotool mousemove "$1" "$2"
  sleep 0.15
  xdotool mousedown 1
  sleep 0.05
  xdotool mouseup 1
}

# Clicks x y until the check named $3 holds, trying $4 times with $5 seconds each (a loaded
# machine may drop a click into a fade). The seconds are what the screen after the click takes to
# come up on a machine eight times busier than an idle one, where a fade of a second or two takes
# ten or more: a click made again sooner may land on that screen as it comes up.
click_until() {
  local x="$1" y="$2" check="$3" tries="$4" seconds="$5" n
  for n in $(seq "$tries"); do
    click "$x" "$y"
    wait_for "$seconds" "$check" && return 0
  done
  fail "clicking ($x, $y) did not lead to $check ($tries clicks, each given $seconds s)"
}

# name_first_player <name>: answers the first start's name prompt; the main menu is up after it.
name_first_player() {
  wait_for 60 name_prompt || fail "the name prompt did not show within 60 s"
  sleep 1
  shot "$work/shots/name-prompt.png"
  xdotool type --delay 80 "$1"
  sleep 0.5
  click_until 400 392 menu_scroll 4 20
}

# reach_main_menu_unread <script name>: for a game whose output cannot be read (no readiness line):
# waits for the title's name prompt on the screen, finds the game's window (sets window; exits the
# script with 3 when there is none), names the first player and waits for the main menu, kept as
# <work>/shots/main-menu.png.
reach_main_menu_unread() {
  window=""
  keep_pointer_moving
  wait_for "$VSM_TITLE_SECONDS" name_prompt || fail "the title's name prompt did not show within $VSM_TITLE_SECONDS s"
  window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] || { echo "$1: no game window found" >&2; exit 3; }
  name_first_player Mira
  wait_for 60 main_menu || fail "the main menu did not show within 60 s"
  shot "$work/shots/main-menu.png"
}

# The campaign's first screens: the opening story (a picture over a parchment), the help page
# (night, a golden Play), the first level (sky behind a wooden frame) and its hints (parchment
# over the board).
story() { is_sky 760 40 && is_parchment 60 470; }
help_page() { is_night 400 250 && is_gold 400 580; }
in_level() { is_sky 760 40 && ! is_parchment 60 470; }
hint() { in_level && is_parchment 490 250; }

# From the main menu of a new player through the opening story and the help page into the first
# level, its hints dismissed: the board is free after it.
enter_first_level() {
  click_until 400 308 story 4 20
  click_until 350 580 help_page 4 20
  click_until 400 580 in_level 4 30
  # The hints come one after another; the board is free once none shows for a while. A loaded
  # machine takes seconds to fade one in (each look at the screen is a screenshot), so the first
  # is waited for long, and each next one for a while; one that comes later still is dismissed
  # with those the level's play brings (dismiss_hints).
  local hints=0
  for _ in $(seq 12); do
    wait_for "$([ "$hints" = 0 ] && echo 60 || echo 10)" hint || break
    sleep 0.5
    click 490 370
    sleep 1
    hints=$((hints + 1))
  done
  [ "$hints" -gt 0 ] || fail "the first level showed no hint within 60 s"
  dismiss_hints
}

# dismiss_hints: while a hint shows over the level, its button is clicked (for up to 120 s).
dismiss_hints() {
  local end=$((SECONDS + 120))
  while hint; do
    [ "$SECONDS" -lt "$end" ] || fail "a hint did not go away in 120 s of clicking its button"
    click 490 370
    sleep 1
  done
}

# place_pieces: four pieces placed on the first level's board, apart from one another, the pointer
# then moved off the board. The pieces are drawn at random, so two can still meet and clear each
# other; the popup that tells of it holds the board until it is dismissed, and a loaded machine may
# bring it in late: it is looked for after each piece and before the next.
place_pieces() {
  local spot
  for spot in "380 190" "520 190" "380 340" "520 340"; do
    dismiss_hints
    # shellcheck disable=SC2086 # x and y
    click $spot
    sleep 1.2
  done
  dismiss_hints
  xdotool mousemove 720 560
  sleep 0.5
}

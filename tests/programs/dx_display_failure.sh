#!/bin/sh
# dx_display_failure.sh KELVARRO_DX KELVDATA WORKDIR
# kelvarro_dx without a display, whose "Select display driver" dialog
# nobody can answer, and a display choice it cannot open: it says on
# standard error what failed, the display mode and the driver, and ends with
# a non-zero status. Once at start-up (a colour depth of 24 bits, which the
# driver does not offer), once at a quick race's size of 1280 x 960 (which
# it does not offer either) after the front end ran at 640 x 480; and a
# start whose dialog is cancelled ends with the start's own line.
set -e
game=$1; kelvdata=$2; work=$3
. "$(dirname "$0")/script_steps.sh"
data_set "$work"
cd "$work"
status=0
KELVARRO_DIALOG=

# run NAME: the game with the configuration NAME.txt, the script NAME.script
# when there is one, no display and the dialog's answers in $KELVARRO_DIALOG
# (none: nobody can answer it); a wall-clock limit
# only against a hang (the runs take seconds). Its output is in NAME.out.
run() {
  name=$1
  code=0
  env SDL_VIDEODRIVER=offscreen KELVARRO_DIALOG="$KELVARRO_DIALOG" KELVARRO_CONFIG="$PWD/$name.txt" \
    KELVARRO_CD="$PWD/CD/KELVARRO.CUE" KELVARRO_SCRIPT="$([ -f "$name.script" ] && echo "$PWD/$name.script")" \
    KELVARRO_FRAME_CLOCK=1 timeout 300 "$game" > "$name.out" 2>&1 || code=$?
  cat "$name.out"
  if [ "$code" -eq 124 ]; then echo "$name: time limit of 300 s reached"; status=1; fi
  if [ "$code" -eq 0 ]; then echo "$name: exit status 0"; status=1; fi
}

# says NAME LINE: NAME.out holds the line.
says() {
  grep -qxF "$2" "$1.out" || { echo "$1: no line: $2"; status=1; }
}

TAIL='Please use setup program to select the display driver, 3D device and resolution.'

registry start.txt 0 DDDriver=00000000 3DDevice=00000001 GameBPP=00000018
run start
says start 'Kelvarro: Error: the DirectDraw driver "Primary Display Driver" has no display mode 640 x 480 x 24, and the "Select display driver" dialog cannot be shown without a display.'
says start "$TAIL"
if grep -q "3D board" start.out; then echo "start: named the Glide board"; status=1; fi

# The dialog cancelled at start-up: the player's own answer, no box, but
# the start's own line in the Direct3D game's words.
registry cancel.txt 0
KELVARRO_DIALOG=cancel
run cancel
KELVARRO_DIALOG=
says cancel "Kelvarro: cannot start in $(pwd -P): the display cannot be opened through DirectDraw"

# The main menu's quick race, the player screen's OK, the event's race.
registry race.txt 0 DDDriver=00000000 3DDevice=00000001 GameBPP=00000010 MancheTime=00000002 \
  NumPlayers=00000008 GameWidth=00000500 GameHeight=000003c0
begin race.script
click 525 130 $NEW_SCENE
click 510 420 $NEW_SCENE
click 320 360 $NEW_SCENE
run race
says race 'Kelvarro: Error: the DirectDraw driver "Primary Display Driver" has no display mode 1280 x 960 x 16, and the "Select display driver" dialog cannot be shown without a display.'
says race "$TAIL"
says race "Kelvarro: stopped after three failures (see the messages above)"

exit $status

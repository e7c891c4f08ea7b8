#!/bin/sh
# net_screens.sh KELVARRO_GLIDE KELVDATA RACE_CHECK WORKDIR
# A network game played only as its two players play it: keys and clicks
# (KELVARRO_SCRIPT, no command script) on two kelvarro_glide processes on
# the loopback. From the main menu both go through the connection, session
# and player screens into one session (the host names it, the client joins
# it from the list and takes the next rider). On the event screen the host
# turns to the second course and chooses rain while the client watches: the
# client's event screen has both well before the host confirms with the
# race button. The host goes on through the garage to the players screen
# and starts the race; the client, once the host has confirmed, goes on
# from its garage. Each rider is put out by the race's
# wrong-way rule, and both machines reach the moto's results, the same.
#
# Each game keeps its own frame clock (KELVARRO_FRAME_CLOCK), so that its
# script's frames are the same moments of the game on every run: the
# riders' turns before their stops come out the same. The two machines'
# ways meet where one waits for the other: the client starts once the
# session is open, and the host waits on its event screen for the client's
# way to its own and as long again; the client takes its garage's way on
# over a span of frames that covers the host's confirmation. The
# wall-clock limits only catch a hang.
set -e
. "$(dirname "$0")/net_race_lib.sh"

# Clicks on the 640 x 480 screen: the main menu's network game; the
# connection screen's TCP/IP, its serial line (hovered, so that the key
# after it moves the focus on to the address) and connect; the session
# screen's host, refresh, first row and join; the player screen's next
# rider and OK; the event screen's next course, rain and race; the
# garage's way on; the players screen's start.
NETWORK="320 242"; TCPIP="240 96"; SERIAL="540 96"; CONNECT="550 436"
HOST="550 436"; REFRESH="250 436"; ROW0="120 146"; JOIN="400 436"
NEXT_RIDER="192 253"; OK="510 420"
NEXT_COURSE="157 220"; RAIN="530 221"; RACE="320 360"
GARAGE_ON="525 420"; START="550 436"
# A course turns its page in under half a second; a rider takes a second
# before the player screen takes its OK.
TURN=40; RIDER_TURN=90; WATCH=150
# The race's load, its intro and the start's countdown take some 1100
# frames from the host's start, which comes some 1900 frames into the
# client's run: the client's race starts near its frame 3000. The riders
# set off some 500 frames later, a margin for a client that is slow to
# start.
RACE_START=1600; CLIENT_RACE_START=3500

# hover X Y: the cursor over (X, Y), no button pressed.
hover() {
  say mouse-move -4000 -4000; pause 2
  say mouse-move "$1" "$2"; pause 4
}

# retire FRAME TURN: from FRAME the rider circles (the throttle and TURN,
# LEFT or RIGHT, held) and stops (the brake) for 800 frames, over 13 s of
# the race's clock, and again: a rider that faces backwards for 10 s is out
# of the race. From the grid the first spell turns the bike round, so that
# it stops facing backwards; should a knock from the other rider spoil that,
# the later spells turn it some 120 degrees more each (a third of a turn,
# the width of the backward headings). The host, on the left of the grid,
# turns left and the client right, so that their circles keep apart.
retire() {
  f=$1
  echo "$f key-down $2" >> "$script"
  for spell in 180 135 120 150 135 120 140 125 155 130; do
    echo "$f key-down A" >> "$script"
    f=$((f + spell))
    echo "$f key-up A" >> "$script"
    echo "$f key-down Z" >> "$script"
    f=$((f + 800))
    echo "$f key-up Z" >> "$script"
  done
}

player() {
  m="$work/$1"
  mkdir -p "$m"
  cp -r "$work/data/." "$m/"
  registry "$m/registry.txt" 1 MancheTime=00000002 GameSkill=00000002 GameWidth=00000280 GameHeight=000001e0
}

player m1
begin "$work/m1/input.txt"
click $NETWORK $NEW_SCENE
click $TCPIP $SAME_SCENE
click $CONNECT $NEW_SCENE
# The session's name goes into the focused field.
typed cup
click $HOST $NEW_SCENE
pause 30
click $OK $NEW_SCENE
# The client starts once the session is open; its way to its event screen
# takes some 650 frames, and 550 after the host's, when the machine is not
# busy (its start-up is not counted in frames).
pause 1500
click $NEXT_COURSE $TURN
click $RAIN $SAME_SCENE
pause $WATCH
click $RACE $NEW_SCENE
click $GARAGE_ON $NEW_SCENE
click $START 1
retire $((frame + RACE_START)) LEFT

player m2
begin "$work/m2/input.txt"
click $NETWORK $NEW_SCENE
click $TCPIP $SAME_SCENE
hover $SERIAL
key RIGHT 2
typed localhost
click $CONNECT $NEW_SCENE
click $REFRESH $SAME_SCENE
click $ROW0 $SAME_SCENE
click $JOIN $NEW_SCENE
pause 30
click $NEXT_RIDER $RIDER_TURN
click $OK $NEW_SCENE
# Only the way back takes a click here: the client waits for the host's
# choice, goes on to the garage 2 s after the confirmation, and takes the
# garage's way on (a click that misses, or comes on the players screen,
# does nothing).
pause 600
i=0
while [ $i -lt 40 ]; do
  click $GARAGE_ON 42
  i=$((i + 1))
done
retire $CLIENT_RACE_START RIGHT

# start NAME: NAME's game in the background on its own script, with the
# scenes it enters in its output.
start_player() {
  m="$work/$1"
  (cd "$m" && exec env KELVARRO_CONFIG="$m/registry.txt" KELVARRO_CD="$m/CD/KELVARRO.CUE" \
    KELVARRO_SCRIPT="$m/input.txt" KELVARRO_FRAME_CLOCK=1 KELVARRO_NET_LOG="$m/net.log" KELVARRO_DEBUG_OUTPUT=1 \
    KELVARRO_NET_PORT=$port KELVARRO_NET_PEER_TIMEOUT=20000 "$game" > "$m/out.txt" 2>&1) &
  pids="$pids $!"
}

# entered NAME SCENE SECONDS: until NAME has entered SCENE (a time limit
# against a hang).
entered() {
  i=0
  while ! grep -qx "scene $2" "$work/$1/out.txt" 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt $(($3 * 5)) ] && fail "$1: not on scene $2 within the time limit of $3 s"
    sleep 0.2
  done
}

start_player m1
await m1 "count=1 host=1" 600
start_player m2
entered m2 21 600
entered m1 11 1800
entered m2 11 1800
stop_all

# Each went from the main menu through the lobby, the player screen, the
# event screen, the garage and the players screen into the race on the
# second course (scene 34) and to the moto's results (11).
for m in m1 m2; do
  seen=$(sed -n 's/^scene \([0-9]*\)$/\1/p' "$work/$m/out.txt" | tr '\n' ' ' | sed 's/ $//')
  [ "$seen" = "27 0 14 15 1 21 5 16 34 11" ] || fail "$m: the scenes were: $seen"
done

# The client was on its event screen (which it enters within a second of
# sending its player) well before the host confirmed, and had the host's
# second course and its rain by then: as the host chose them or, had it
# come later, as it joined.
awk '$2 == "SEND" && $3 == "PLAYER_INFO" && !player { player = $1 }
     $2 == "RECV" && $3 == "SELECTION" && / event=1 page=1/ && !course { course = $1 }
     $2 == "RECV" && $3 == "EVENT_OPTION" && / value=1/ && !rain { rain = $1 }
     $2 == "RECV" && $3 == "CONFIRM" && !confirm { confirm = $1 }
     END { exit !(player && course && rain && confirm > player + 1000 && confirm > course + 1000 &&
                  confirm > rain + 1000) }' "$work/m2/net.log" ||
  fail "m2: the host's course and weather were not on the client's event screen before the confirmation"
grep -q "RECV RACE_START .* event=1 weather=1" "$work/m2/net.log" || fail "m2: the race did not start on the chosen event"

# Both hold the host's results.
grep -q "SEND RESULTS_DONE" "$work/m1/net.log" || fail "m1: sent no results"
grep -q "RECV RESULTS_DONE" "$work/m2/net.log" || fail "m2: received no results"
[ "$(grep " RECORD " "$work/m1/net.log" | cut -d' ' -f2- | sort)" = "$(grep " RECORD " "$work/m2/net.log" | cut -d' ' -f2- | sort)" ] ||
  fail "the machines' results differ"
echo "ok"

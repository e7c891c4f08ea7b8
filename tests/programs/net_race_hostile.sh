#!/bin/sh
# net_race_hostile.sh KELVARRO_GLIDE KELVDATA RACE_CHECK WORKDIR HOSTILE_PEER
# A host and a client race with a third machine in the session, a client
# that says what only the host may (the event, its weather and
# confirmation, a championship, a race start, players with id 0 and ids the
# session does not hold) in the lobby and again once the race runs, and
# floods both with random and truncated payloads of every message type,
# then reports its rider out. Neither game crashes nor reports a sanitizer
# fault, neither counts a player more than the three, the client starts on
# the host's word alone, the relay and the client's states keep coming, and
# the race runs to its results on both real machines.
set -e
hostile=$5
. "$(dirname "$0")/net_race_lib.sh"
PLAYERS=3
# The riders are put out from soon after the start (near frame 1300): a
# short race.
RETIRE=1800
machine m1 host 0
machine m2 client 1
start m1
await m1 "count=1 host=1" 600
start m2
await m2 "SEND PLAYER_INFO" 600
"$hostile" $port 15 > "$work/hostile.txt" 2>&1 &
pids="$pids $!"
# Each machine's results once complete: a record for each of the three.
await m1 " RECORD " 1800 $PLAYERS
await m2 " RECORD " 600 $PLAYERS
for p in $pid_m1 $pid_m2; do kill -0 "$p" 2>/dev/null || fail "a game ended during the race"; done
stop_all
grep -q FLOODING "$work/hostile.txt" || { cat "$work/hostile.txt"; fail "the hostile machine never flooded"; }
for m in m1 m2; do
  if grep -q "runtime error\|Sanitizer" "$work/$m/out.txt"; then fail "$m: a sanitizer report"; fi
done
"$check" hostile "$work/m1/net.log" "$work/m2/net.log" || fail "the race did not go on to its results"
echo "ok"

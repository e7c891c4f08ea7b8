#!/bin/sh
# qt_signal.sh KELVSETUP KELVARRO_DX KELVDATA WORKDIR
# A Qt window that waits for the user does not make a program deaf to
# SIGTERM: kelvsetup with its property sheet open, and kelvarro_dx with its
# "Select display driver" dialog open (a Direct3D installation without a
# display choice), both shown on Qt's offscreen platform (QT_QPA_PLATFORM=
# offscreen, which nobody answers), end as Cancel would through their own
# shutdown, with 128 + 15, the configuration intact.
set -e
setup=$1; dx=$2; kelvdata=$3; work=$4
. "$(dirname "$0")/script_steps.sh"
data_set "$work"
cd "$work"
export KELVARRO_CONFIG="$work/registry.txt"
[ "$QT_QPA_PLATFORM" = offscreen ] || { echo "QT_QPA_PLATFORM=offscreen is needed"; exit 1; }

# ends_by_sigterm NAME: the program started as $pid, waiting in its window
# (it must not have ended by itself), ends with 143 after SIGTERM; an
# orderly exit is quick, a deaf one is killed after 120 s.
ends_by_sigterm() {
  if ! kill -0 $pid 2>/dev/null; then cat "$1.out"; echo "$1: ended before the signal, no window shown"; exit 1; fi
  kill -TERM $pid
  ( sleep 120; kill -KILL $pid 2>/dev/null ) > /dev/null 2>&1 &
  watchdog=$!
  code=0
  wait $pid || code=$?
  kill $watchdog 2>/dev/null || true
  cat "$1.out"
  [ "$code" -eq 143 ] || { echo "$1: exit status $code (137: still running 120 s after SIGTERM, a time limit)"; exit 1; }
  grep -q '"Version"=dword:0000000' registry.txt || { cat registry.txt; echo "$1: configuration lost"; exit 1; }
}

# The setup program's sheet waits for its user from the start; a moment for
# it to open (were it not open yet, the signal must end the run the same way).
registry registry.txt 1
"$setup" > setup.out 2>&1 &
pid=$!
sleep 2
ends_by_sigterm setup

# kelvarro_dx asks for a display driver while it opens its renderer, after
# switching AutoRun off; then a moment for the dialog to open.
registry registry.txt 0
printf '\n%s\n%s\n' '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer]' \
  '"NoDriveTypeAutoRun"=hex:91,00,00,00' >> registry.txt
env KELVARRO_CD="$PWD/CD/KELVARRO.CUE" KELVARRO_DIALOG= "$dx" > dx.out 2>&1 &
pid=$!
i=0
while ! grep -q '"NoDriveTypeAutoRun"=hex:ff,00,00,00' registry.txt; do
  i=$((i + 1))
  if [ $i -gt 6000 ] || ! kill -0 $pid 2>/dev/null; then
    cat dx.out; echo "dx: did not start (a time limit of 600 s)"; kill -KILL $pid 2>/dev/null; exit 1
  fi
  sleep 0.1
done
sleep 2
ends_by_sigterm dx
! grep -q '"DDDriver"' registry.txt || { cat registry.txt; echo "dx: a display driver was chosen"; exit 1; }
grep -q '"NoDriveTypeAutoRun"=hex:91,00,00,00' registry.txt || { cat registry.txt; echo "dx: AutoRun not restored"; exit 1; }
exit 0

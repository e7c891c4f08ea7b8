#!/bin/sh
# race_pictures_both.sh KELVARRO_DX KELVARRO_GLIDE KELVDATA PICTURE_TWIN PICTURE_CHECK REFERENCES WORKDIR
# Pictures of a first moto on the synthetic course at 640 x 480, played
# from the main menu with scripted clicks and keys on the frame clock
# (KELVARRO_FRAME_CLOCK=1: frame n shows the same moment on every run), in
# clear weather and in rain, by both programs.
# kelvarro_glide's are compared with the references in REFERENCES by
# PICTURE_CHECK (with KELVARRO_UPDATE_REFERENCES=1 they are rewritten
# instead): the loading screen, the starting grid of the intro, the race
# twenty seconds in with the far, chase and TV cameras, the pause dialog,
# and the moto in rain with its fog. Each picture also has pixels worked out
# by hand.
# The same scenes, and the main menu before them, drawn by kelvarro_dx from
# the same script: each kelvarro_dx picture compared with its Glide twin by
# PICTURE_TWIN: the Glide gamma applied, each pixel within 12 of the four Glide pixels around
# its sample point (Direct3D samples half a pixel up and left of the Glide
# board), but for a stated share of the pixels, and pixels worked out by hand
# for the Direct3D picture itself. The builds may differ where their own
# drawing rules differ: the 2D layouts are not snapped to 1/16 pixel in
# Direct3D (the menu's and dialog's texts, 1.5%), panels and the HUD fade
# and blend by alpha there, by colour on the Glide board (the grid's panel
# of checks and the riders' panels 5%, the far camera's lap panels 5%, the
# chase camera's dust and HUD 4%), the rain's drops and rings are each
# build's own (4%), and the fog is the vertices' own in Direct3D, the
# board's table in Glide.
set -e
dx=$1; glide=$2; kelvdata=$3; twin=$4; check=$5; references=$6; work=$7
. "$(dirname "$0")/script_steps.sh"
. "$(dirname "$0")/race_pictures.sh"
race_data
cd "$work"
# The main menu, then the race's frames.
script=$work/clear.txt
frame=70
say shot menu.png
clear_race
script=$work/rain.txt
rain_race

# Each build on its own installation (Version 1 Glide, 0 Direct3D) with the
# display choice of a Direct3D one.
status=0
for race in clear rain; do
  ride glide "$glide" $race 1 DDDriver=00000000 3DDevice=00000001 GameBPP=00000010
  ride dx "$dx" $race 0 DDDriver=00000000 3DDevice=00000001 GameBPP=00000010
done

# The Glide pictures against their references.
glide_picture() {
  name=$1; shift
  compare "$(shot glide "$name")" "race_$name.png" "$@"
}

# Where the board shows a colour c, the screen has the board's gamma of 1.2
# applied: 255 (c / 255)^(1 / 1.2). Texture texels hold 5 bits a channel
# (c >> 3, widened again as (c5 << 3) | (c5 >> 2)); the loading picture is
# RGB565, its green with 6 bits ((c >> 2) << 2 | c6 >> 4).
# The loading picture's band (70, 110, 170) at y 150..199 is written as it
# stands: 66, 109, 173 in RGB565, 83, 126, 185 on the screen; the part of the
# bar already loaded shows the picture's orange (255, 100 + 120 (x - 55) /
# 535, 20), at x 100: (255, 110, 20), in RGB565 255, 109, 16: 255, 126, 25.
glide_picture loading 320,175=537EB9~1 100,275=FF7E19~1
# The starting grid's panel draws its checks of 240 grey with source factor
# one and destination one minus the source colour: the grey and a little of
# what lies behind it, never darker than the grey, so 240 to 255 on the
# screen whatever the intro shows behind.
glide_picture grid 318,170=F7F7F7~8
# The camera icon (48 x 48 at (5, 85), at (5, 5) for the TV camera) has a
# frame of 240 grey texels two of 32 wide, blended the same way: 240 to 255
# at its middle, one pixel in from the left.
glide_picture far 6,109=F7F7F7~8
glide_picture chase 6,109=F7F7F7~8
glide_picture tv 6,29=F7F7F7~8
# The pause dialog's music slider: its thumb, opaque (230 in its texture,
# 231 in 5 bits), 235 on the screen.
glide_picture paused 340,330=EBEBEB~1
# In rain the fog ends at 150: the course at the horizon, farther than that,
# shows the rain scenery's fog colour (0.45, 0.5, 0.55), on the board
# (114, 127, 140), on the screen 130, 143, 155: right of the rider, where
# nothing nearer stands on the horizon.
glide_picture rain 480,244=828F9B~1

# picture NAME PERMILLE PIXEL...: each Direct3D picture against its Glide twin.
picture() {
  name=$1; permille=$2; shift 2
  for build in dx glide; do
    if [ ! -s "$(shot $build "$name")" ]; then echo "$build $name: no picture"; status=1; return; fi
  done
  "$twin" "$(shot dx "$name")" "$(shot glide "$name")" 12 "$permille" "$@" || status=1
}

# Pixels of the Direct3D pictures, which have no gamma: the loading
# picture's band (70, 110, 170) as RGB565 widened to 8 bits is (66, 109, 173),
# the loaded part of its bar at x 100 (255, 110, 20) is (255, 109, 16). The
# pause dialog's slider thumb is 230 in its texture, 231 in 5 bits. In rain
# the fog ends at 150: where the course at the horizon lies wholly beyond
# it, every vertex has fog factor 0 and the pixel is the rain scenery's fog
# colour (0.45, 0.5, 0.55), each channel x 255 truncated: (114, 127, 140);
# right of the start's bank.
picture menu 15
picture loading 5 320,175=426DAD~1 100,275=FF6D10~1
# The grid's table of the eight riders is HUD, which the Glide board blends
# by colour and Direct3D by alpha: about a tenth of the picture differs there.
picture grid 120
picture far 50
picture chase 40
# Once the field races, the HUD shows its messages (a fastest lap), which
# blend by colour on the Glide board and by alpha in Direct3D.
picture tv 25
picture paused 25 340,330=E7E7E7~2
# Direct3D fogs each vertex: on the horizon's row a trace of what lies
# behind still shows, within 10 of the fog colour (the hills there are
# 318429).
picture rain 40 480,244=727F8C~10
exit $status

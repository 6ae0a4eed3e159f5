#!/usr/bin/env bash
# The main window at a scale factor of 2 on a 1280 x 900 screen under
# openbox: there its designed place would put part of it past the screen's
# edges, so it opens with all of its frame on the screen.
# Usage: on-screen.sh KOLVANE ARTIFACT_DIR
set -euo pipefail

kolvane=$1
artifacts=$2
mkdir -p "$artifacts"

screen_size=1280x900
# shellcheck source=x-session.sh
source "$(dirname "$0")/x-session.sh"

QT_SCALE_FACTOR=2 "$kolvane" >"$work/kolvane.log" 2>&1 &
pids+=($!)

main=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tambrel - Kolvane$' | head -n1) ||
    fail "no main window"
# The window manager frames the window and may still place it.
wait_for 10 sh -c "xprop -id $main _NET_FRAME_EXTENTS | grep -q ' = '" ||
    fail "openbox gave the window no frame"
sleep 0.5

eval "$(xdotool getwindowgeometry --shell "$main")"
read -r left right top bottom < <(xprop -id "$main" _NET_FRAME_EXTENTS |
    sed 's/.*= //; s/,//g')
((top > 0)) || fail "the window has no title bar (frame extents $left $right $top $bottom)"
frame_left=$((X - left)) frame_top=$((Y - top))
frame_right=$((X + WIDTH + right)) frame_bottom=$((Y + HEIGHT + bottom))
import -window root "$artifacts/on-screen-scale-2.png"
((frame_left >= 0 && frame_top >= 0 && frame_right <= 1280 && frame_bottom <= 900)) ||
    fail "the frame ($frame_left,$frame_top)-($frame_right,$frame_bottom) lies partly off the 1280x900 screen"
[ ! -s "$work/kolvane.log" ] || fail "the program printed: $(cat "$work/kolvane.log")"

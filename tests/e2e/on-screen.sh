#!/usr/bin/env bash
# The windows at a scale factor of 2 on a 1280 x 900 screen under openbox:
# there the main window's designed place would put part of it past the
# screen's edges, and the picture window's designed size is larger than
# the screen; each opens with all of its frame on the screen: the main
# window, the help, the picture window and the key dialog.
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

# Fails unless the frame of the window named $1 lies wholly on the screen.
frame_on_screen() {
    local id left right top bottom
    id=$(timeout 15 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) ||
        fail "no window $1"
    # The window manager frames the window and may still place it.
    wait_for 10 sh -c "xprop -id $id _NET_FRAME_EXTENTS | grep -q ' = '" ||
        fail "openbox gave $1 no frame"
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$id")"
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS |
        sed 's/.*= //; s/,//g')
    ((top > 0)) || fail "$1 has no title bar (frame extents $left $right $top $bottom)"
    local frame_left=$((X - left)) frame_top=$((Y - top))
    local frame_right=$((X + WIDTH + right)) frame_bottom=$((Y + HEIGHT + bottom))
    ((frame_left >= 0 && frame_top >= 0 && frame_right <= 1280 && frame_bottom <= 900)) || {
        import -window root "$artifacts/on-screen-scale-2.png"
        fail "the frame of $1 ($frame_left,$frame_top)-($frame_right,$frame_bottom) lies partly off the 1280x900 screen"
    }
    window_id=$id
}

frame_on_screen 'Tambrel - Kolvane'
main=$window_id
import -window root "$artifacts/on-screen-scale-2.png"
xdotool windowactivate --sync "$main"
xdotool key F1
frame_on_screen 'Kolvane – Hilfe'
xdotool key Escape
xdotool windowactivate --sync "$main"
xdotool key alt+b
frame_on_screen 'ECB im Bild'
import -window root "$artifacts/on-screen-scale-2-picture.png"
xdotool key Escape
xdotool windowactivate --sync "$main"
xdotool key alt+s
frame_on_screen 'Schlüsselgenerierung'
xdotool key alt+F4
[ ! -s "$work/kolvane.log" ] || fail "the program printed: $(cat "$work/kolvane.log")"

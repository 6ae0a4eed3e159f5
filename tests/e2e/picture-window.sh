#!/usr/bin/env bash
# The picture window under Xvfb and openbox, used the way a person would:
# Alt+B in the main window, pointing with the mouse, a picture of one's own
# opened through the file dialog with the keyboard, closing it through the
# window manager. What it draws is read back from screenshots.
# Usage: picture-window.sh KOLVANE ARTIFACT_DIR
set -euo pipefail

kolvane=$1
artifacts=$2
mkdir -p "$artifacts"

# shellcheck source=x-session.sh
source "$(dirname "$0")/x-session.sh"

# Starts the program with the environment given ("$@" before it) and opens
# its picture window with Alt+B at the top left: sets kolvane_pid, main and
# picture.
open_picture_window() {
    env "$@" "$kolvane" >"$work/kolvane.log" 2>&1 &
    kolvane_pid=$!
    pids+=($kolvane_pid)
    main=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tambrel - Kolvane$' | head -n1) ||
        fail "no main window"
    xdotool windowactivate --sync "$main"
    xdotool key alt+b
    picture=$(timeout 15 xdotool search --sync --onlyvisible --name '^ECB im Bild$' | head -n1) ||
        fail "Alt+B opened no picture window"
    [ "$picture" != "$main" ] || fail "the picture window is the main window"
    xdotool windowmove --sync "$picture" 0 0
    xdotool windowactivate --sync "$picture"
    sleep 0.5
}
open_picture_window

# The pictures stand in equal columns: the original, then one for each mode
# in the order of the table of modes, which --help lists as the options.
modes=$("$kolvane" --help | grep -oE -- '--[a-z]+ <AUSGABE\.png>' | cut -d' ' -f1)
column_of() { # the column of a mode's picture
    local i=1 mode
    for mode in $modes; do
        [ "$mode" = "--$1" ] && { echo "$i"; return; }
        i=$((i + 1))
    done
    fail "no mode $1 in: $modes"
}
columns=$((1 + $(echo "$modes" | wc -w)))
ecb=$(column_of ecb)
cbc=$(column_of cbc)

# The sample's ECB picture; its flat ground is one block over and over.
# Pointing at it outlines the equal blocks in magenta.
eval "$(xdotool getwindowgeometry --shell "$picture")"
window_width=$WIDTH
import -window "$picture" "$work/before.png"
column=$((window_width / columns))
region="${column}x$((HEIGHT / 2))+$((ecb * column))+0"
(($(pixels_of "$work/before.png" '#FF00FF' "$region") == 0)) || fail "outlines before pointing"
xdotool mousemove --window "$picture" $((ecb * column + 20)) 100
sleep 0.2
xdotool mousemove --window "$picture" $((ecb * column + 22)) 101
sleep 0.5
import -window "$picture" "$work/pointed.png"
outlined=$(pixels_of "$work/pointed.png" '#FF00FF' "$region")
((outlined > 200)) || fail "pointing at the ECB picture outlines no equal blocks ($outlined pixels)"
import -window root "$artifacts/picture-window.png"

# "Hilfe" (Alt+H) opens the help at its section on this window; Escape
# closes it again.
xdotool key alt+h
help=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kolvane – Hilfe$' | head -n1) ||
    fail "Alt+H opened no help"
sleep 0.5
import -window root "$artifacts/picture-window-help.png"
xdotool windowactivate --sync "$help"
xdotool key Escape
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^Kolvane – Hilfe\$" >/dev/null' ||
    fail "Escape did not close the help"
xdotool windowactivate --sync "$picture"

# Opens the picture file $1 through "Öffnen …" (Alt+F) and the file dialog,
# with the keyboard, and moves the pointer off the pictures.
open_through_dialog() {
    xdotool key alt+f
    timeout 10 xdotool search --sync --onlyvisible --name '^Bild öffnen$' >/dev/null ||
        fail "no file dialog for $1"
    sleep 0.5
    xdotool type --delay 10 "$1"
    xdotool key Return
    wait_for 10 sh -c '! xdotool search --onlyvisible --name "^Bild öffnen\$" >/dev/null' ||
        fail "the file dialog did not close for $1"
    sleep 0.5
    xdotool mousemove --window "$picture" 5 "$((HEIGHT - 5))"
}

# A picture of one's own.
convert -size 90x60 xc:'#00C000' -fill '#FFFFFF' -draw 'rectangle 30,20 60,40' "$work/eigenes.png"
open_through_dialog "$work/eigenes.png"
import -window "$picture" "$work/opened.png"
green=$(pixels_of "$work/opened.png" '#00C000' "${column}x$((HEIGHT / 2))+0+0")
((green > 5000)) || fail "the opened picture is not shown ($green green pixels)"
import -window root "$artifacts/picture-window-opened.png"

# A logo far larger than its panel: reduced, the CBC picture stays noise
# (neighbouring screen pixels differ) instead of averaging to flat grey.
convert -size 4000x3000 xc:'#2060C0' -fill '#FFD000' -draw 'circle 2000,1500 2000,400' "$work/logo.png"
open_through_dialog "$work/logo.png"
# Shown once the original panel holds the logo's blue; a slow build takes a while.
logo_shown() {
    import -window "$picture" "$work/logo-window.png"
    (($(pixels_of "$work/logo-window.png" '#2060C0' "${column}x$((HEIGHT / 2))+0+0") > 5000))
}
wait_for 60 logo_shown || fail "the logo is not shown"
sleep 0.5
import -window "$picture" "$work/logo-window.png"
import -window root "$artifacts/picture-window-large.png"
# The CBC panel, a band well inside the picture.
convert "$work/logo-window.png" -crop "$((column - 40))x100+$((cbc * column + 20))+120" +repage "$work/cbc.png"
differing=$(convert "$work/cbc.png" \( +clone -roll +1+0 \) -compose difference -composite \
    -colorspace gray -threshold 12% -format '%[fx:mean]' info:)
awk -v d="$differing" 'BEGIN { exit !(d > 0.6) }' ||
    fail "the reduced CBC picture is no noise: $differing of neighbouring pixels differ clearly"

# Closing it through the window manager leaves the main window as it was.
xdotool key alt+F4
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^ECB im Bild\$" >/dev/null' ||
    fail "the picture window did not close"
kill -0 "$kolvane_pid" 2>/dev/null || fail "closing the picture window ended the program"
# Alt+B again, pressed once more where the main window had not yet taken
# the focus back from the window manager when the first reached it.
reopened=false
for _ in 1 2 3; do
    xdotool windowactivate --sync "$main"
    xdotool key alt+b
    if timeout 10 xdotool search --sync --onlyvisible --name '^ECB im Bild$' >/dev/null; then
        reopened=true
        break
    fi
done
$reopened || fail "Alt+B did not open the picture window again"

# Closing the main window ends the program, the picture window with it.
xdotool windowactivate --sync "$main"
xdotool key alt+F4
wait_for 10 sh -c "! kill -0 $kolvane_pid 2>/dev/null" || fail "kolvane did not exit"
status=0
wait "$kolvane_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status"
[ ! -s "$work/kolvane.log" ] || fail "the program printed warnings"

# A dark scheme: the message of a file that is no picture, in red light
# enough to read on the dark window.
open_picture_window QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
echo "Lieber Leser," >"$work/brief.png"
open_through_dialog "$work/brief.png"
import -window root "$artifacts/picture-window-dark.png"
import -window "$picture" "$work/dark.png"
# The message's line lies under the buttons.
reds=$(convert "$work/dark.png" -crop 600x24+0+34 +repage -fx '(r > 0.75 && g < 0.6 && b < 0.6)' \
    -format '%[fx:mean*w*h]' info:)
awk -v n="$reds" 'BEGIN { exit !(n > 40) }' || fail "no light red message on the dark window ($reds)"
xdotool windowactivate --sync "$main"
xdotool key alt+F4
wait_for 10 sh -c "! kill -0 $kolvane_pid 2>/dev/null" || fail "kolvane did not exit in the dark scheme"
[ ! -s "$work/kolvane.log" ] || fail "the program printed warnings in the dark scheme"
echo "picture window: opened, pointed, a file opened, closed, a message in the dark scheme"

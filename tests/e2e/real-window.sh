#!/usr/bin/env bash
# Runs kolvane under Xvfb and openbox and uses it the way a person would:
# typing, Alt accelerators, mouse clicks, the 64 key presses of the key
# dialog and closing windows through the window manager. Results are read
# back through the clipboard, titles from the window system.
# Usage: real-window.sh KOLVANE EXPECTED_HEX ARTIFACT_DIR
set -euo pipefail

kolvane=$1
expected_hex=$2
artifacts=$3
mkdir -p "$artifacts"

# shellcheck source=x-session.sh
source "$(dirname "$0")/x-session.sh"

"$kolvane" >"$work/kolvane.log" 2>&1 &
kolvane_pid=$!
pids+=($kolvane_pid)

main=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tambrel - Kolvane$' | head -n1) ||
    fail "no main window"
[ "$(xdotool getwindowname "$main")" = "Tambrel - Kolvane" ] || fail "main window title"
xprop -id "$main" _NET_WM_NAME | grep -qx '_NET_WM_NAME(UTF8_STRING) = "Tambrel - Kolvane"' ||
    fail "main window _NET_WM_NAME: $(xprop -id "$main" _NET_WM_NAME)"
xdotool windowactivate --sync "$main"

# Copies the whole text of the memo behind accelerator $1 and prints it.
copy_memo() {
    printf '' | xclip -selection clipboard >/dev/null 2>&1
    xdotool key --delay 20 "alt+$1" ctrl+a ctrl+c
    wait_for 5 sh -c '[ -n "$(xclip -o -selection clipboard 2>/dev/null)" ]' || true
    xclip -o -selection clipboard 2>/dev/null
}

# Waits until the memo behind accelerator $1 holds exactly $2.
expect_memo() {
    local deadline=$((SECONDS + 10)) got
    while :; do
        got=$(copy_memo "$1")
        [ "$got" = "$2" ] && return 0
        ((SECONDS < deadline)) || fail "memo alt+$1 holds '$got', expected '$2'"
        sleep 0.1
    done
}

# Closes the main window, which ends the program with exit code 0, having
# printed nothing: no Qt warning in the whole session.
close_and_check() {
    xdotool windowactivate --sync "$main"
    xdotool key alt+F4
    wait_for 10 sh -c "! kill -0 $kolvane_pid 2>/dev/null" || fail "kolvane did not exit"
    local status=0
    wait "$kolvane_pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit code $status"
    [ ! -s "$work/kolvane.log" ] || fail "the program printed: $(cat "$work/kolvane.log")"
}

# Memo1 has the focus at start. Type a line, then paste one with umlauts and
# a character that Windows-1252 lacks, which Memo1 shows as '?'. (xdotool
# types characters beyond ASCII by remapping keys in flight, which drops some
# of them now and then.)
xdotool type --delay 15 'Hallo Welt'
xdotool key Return
printf 'Grüße aus Köln ő' | xclip -selection clipboard >/dev/null 2>&1
xdotool key ctrl+v
text=$'Hallo Welt\nGrüße aus Köln ?'
zero_hex=$(printf 'Hallo Welt\r\nGr\xfc\xdfe aus K\xf6ln ?' | "$expected_hex")
expect_memo k "$text"

# "IDEA starten" with the mouse: Panel1 lies at 2,102 in the window, the
# button at 8,4 in it, 89 x 25.
xdotool mousemove --window "$main" 54 118 click 1
expect_memo c "$zero_hex"
expect_memo e "$text"
import -window root "$artifacts/main-window.png"
# The window alone, with its frame: the picture for software centres.
import -frame -window "$main" "$artifacts/main-window-framed.png"

# Alt with a letter never types into a memo, and Shift+Enter is a line break
# like Enter.
xdotool key alt+k ctrl+a BackSpace
xdotool type --delay 15 'eins'
xdotool key alt+x alt+shift+x shift+Return
xdotool type --delay 15 'zwei'
# The accelerators answer with Shift held and under Caps Lock: each digit
# lands in the memo that the accelerator before it names.
xdotool key --delay 20 alt+e ctrl+a BackSpace alt+shift+k ctrl+End 1 \
    Caps_Lock alt+e 2 alt+k 3 alt+shift+e 4 alt+shift+k 5 Caps_Lock
expect_memo k $'eins\nzwei135'
expect_memo e '24'
# Enter presses the focused button: back from Memo2, past "Bild …" and
# "Schlüssel generieren", to "IDEA starten".
xdotool key --delay 20 alt+c shift+Tab shift+Tab shift+Tab Return
expect_memo c "$(printf 'eins\r\nzwei135' | "$expected_hex")"
expect_memo e $'eins\nzwei135'
xdotool key --delay 20 alt+k ctrl+End BackSpace alt+shift+i
expect_memo e $'eins\nzwei13'
expect_memo k $'eins\nzwei13'
printf '%s' "$text" | xclip -selection clipboard >/dev/null 2>&1
xdotool key --delay 20 alt+k ctrl+a ctrl+v
expect_memo k "$text"

# The key dialog, opened with keypad Enter on the focused button and closed
# at once through the window manager: no new key.
xdotool key --delay 20 alt+c shift+Tab shift+Tab KP_Enter
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Schlüsselgenerierung$' | head -n1) ||
    fail "no key dialog"
[ "$(xdotool getwindowname "$dialog")" = "Schlüsselgenerierung" ] || fail "dialog title"
xdotool key --delay 30 a b c
xdotool key alt+F4
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^Schlüsselgenerierung\$" >/dev/null' ||
    fail "the dialog did not close through the window manager"
xdotool windowactivate --sync "$main"
xdotool key alt+i
expect_memo c "$zero_hex"

# The dialog is a dialog of the main window. openbox offers to minimize any
# dialog and then hides the main window with it; both come back at once.
xdotool windowactivate --sync "$main"
xdotool key alt+s
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Schlüsselgenerierung$' | head -n1) ||
    fail "no key dialog to minimize"
xprop -id "$dialog" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$main")" ||
    fail "the key dialog is not transient for the main window: $(xprop -id "$dialog" WM_TRANSIENT_FOR)"
xdotool windowminimize "$dialog"
both_shown() {
    xprop -id "$dialog" WM_STATE | grep -q 'window state: Normal' &&
        xprop -id "$main" WM_STATE | grep -q 'window state: Normal'
}
sleep 0.5
wait_for 5 both_shown || fail "a minimized key dialog stays hidden"
# Closed through the window manager once it has the focus again.
close_dialog() {
    local d
    d=$(xdotool search --onlyvisible --name '^Schlüsselgenerierung$' | head -n1) || return 0
    [ -n "$d" ] || return 0
    xdotool windowactivate --sync "$d" 2>/dev/null && xdotool key alt+F4
    sleep 0.5
    ! xdotool search --onlyvisible --name '^Schlüsselgenerierung$' >/dev/null
}
wait_for 15 close_dialog || fail "the dialog did not close after minimizing"

# Tooltips: the notice explains the weak all-zero key, which is still in
# force after the dialog was closed early.
shows_tooltip() {
    local w
    for w in $(xdotool search --onlyvisible --class kolvane); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && return 0
    done
    return 1
}
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 300 118
wait_for 5 shows_tooltip || fail "no tooltip on the notice"
import -window root "$artifacts/notice-tooltip.png"
xdotool mousemove --window "$main" 400 60

# F1: the help beside the window, not modal, closed with Escape.
xdotool key alt+k F1
help=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kolvane – Hilfe$' | head -n1) ||
    fail "F1 opened no help window"
xdotool windowactivate --sync "$main"
xdotool key alt+k ctrl+End
xdotool type --delay 15 'x'
expect_memo k "${text}x"
xdotool key alt+k ctrl+End BackSpace
xdotool windowactivate --sync "$help"
xdotool key Escape
wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Kolvane – Hilfe\$" >/dev/null' ||
    fail "Escape did not close the help"

# The dialog again, all 64 key presses. Tab, Shift, a cursor and a function
# key and Delete do not count; Enter, Escape and Backspace do and close
# nothing. A pause
# of over a second makes the key differ from the all-zero key.
xdotool windowactivate --sync "$main"
xdotool key alt+s
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Schlüsselgenerierung$' | head -n1) ||
    fail "no key dialog the second time"
xdotool key --delay 10 $(printf 'a %.0s' {1..30}) Tab shift Left F2 Delete KP_Delete
sleep 1.2
xdotool key --delay 10 $(printf 'b %.0s' {1..30}) Return Escape BackSpace
sleep 0.3
xdotool search --onlyvisible --name '^Schlüsselgenerierung$' >/dev/null ||
    fail "the dialog closed before the 64th key press"
import -window root "$artifacts/key-dialog.png"
xdotool key c
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^Schlüsselgenerierung\$" >/dev/null' ||
    fail "the dialog did not close on the 64th key press"

xdotool windowactivate --sync "$main"
xdotool key alt+i
expect_memo e "$text"
new_hex=$(copy_memo c)
[ "${#new_hex}" = "${#zero_hex}" ] || fail "hex under the new key has the wrong length"
[ "$new_hex" != "$zero_hex" ] || fail "the generated key enciphers like the zero key"

# Two equal blocks and a partly filled third: the hex of the first shows
# the first tint, of the second its shade, so that the two are two blocks;
# with the cursor at the end of the hex, block 3 is lit in Memo1 as well.
# The colours are those of the marks on the light button face #EFEFEF, the
# line between blocks #949494.
# Memo2 lies at 2,152 in the window, 523 x 86; Memo1 at 2,15, 523 x 87.
xdotool windowactivate --sync "$main"
xdotool key --delay 20 alt+k ctrl+a
xdotool type --delay 15 'ABCDEFGHABCDEFGH!'
expect_memo k 'ABCDEFGHABCDEFGH!'
xdotool key alt+i
expect_memo e 'ABCDEFGHABCDEFGH!'
# Copying selected all of Memo1, Memo3 and Memo2; a selection without the
# focus leaves the marks alone.
xdotool key --delay 20 alt+k ctrl+End alt+e ctrl+End alt+c ctrl+a alt+c ctrl+End
sleep 0.3
import -window "$main" "$work/marks.png"
tinted=$(pixels_of "$work/marks.png" '#FFC4BE' 523x86+2+152)
((tinted > 500)) || fail "the hex of the first block is not tinted ($tinted pixels)"
shaded=$(pixels_of "$work/marks.png" '#F0B6B0' 523x86+2+152)
((shaded > 500)) || fail "the hex of the second block is not shaded ($shaded pixels)"
lit=$(pixels_of "$work/marks.png" '#FFA82A' 523x87+2+15)
((lit > 20)) || fail "block 3 is not lit in Memo1 ($lit pixels)"
# A grey line divides the blocks in Memo1, where the text runs on in a line.
divided=$(pixels_of "$work/marks.png" '#949494' 523x87+2+15)
((divided > 20)) || fail "no line between the blocks in Memo1 ($divided pixels)"
import -window root "$artifacts/block-marks.png"
import -frame -window "$main" "$artifacts/block-marks-framed.png"

# The help's legend in the colours of the moment.
xdotool key F1
help=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kolvane – Hilfe$' | head -n1) ||
    fail "F1 opened no help window the second time"
xdotool windowactivate --sync "$help"
xdotool key --delay 10 $(printf 'Down %.0s' {1..24})
sleep 0.3
import -window root "$artifacts/help-legend.png"
xdotool key Escape

close_and_check

# A dark scheme: Memo2's text takes the light button text, every mark
# stays readable.
QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark "$kolvane" >"$work/kolvane.log" 2>&1 &
kolvane_pid=$!
pids+=($kolvane_pid)
main=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tambrel - Kolvane$' | head -n1) ||
    fail "no main window in the dark scheme"
xdotool windowactivate --sync "$main"
xdotool type --delay 15 'ABCDEFGHABCDEFGHabcdefghabcdefghXYZ'
xdotool key alt+i
sleep 0.3
xdotool key alt+k BackSpace
xdotool type --delay 15 'W'
xdotool key alt+i alt+k ctrl+Home
sleep 0.5
import -window root "$artifacts/dark-scheme.png"
# The hex's face is dark, and its text light on it: Memo2 lies at 2,152,
# its text in the first lines.
import -window "$main" "$work/dark.png"
dark_face=$(convert "$work/dark.png" -crop 20x20+400+210 +repage -colorspace Gray -format '%[fx:mean]' info:)
awk -v m="$dark_face" 'BEGIN { exit !(m < 0.3) }' || fail "the hex lies on no dark face ($dark_face)"
light_text=$(convert "$work/dark.png" -crop 523x40+2+152 +repage -colorspace Gray -threshold 90% \
    -format '%[fx:mean*w*h]' info:)
awk -v n="$light_text" 'BEGIN { exit !(n > 30) }' || fail "the hex text is not light ($light_text)"

# A key held down through the key dialog: its repeats make the 64 presses,
# close the dialog and go on repeating; Memo1, which has the focus again,
# takes none of them. The count is readable on the dark face.
before_held=$(copy_memo k)
xdotool key --delay 20 alt+k ctrl+End alt+s
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Schlüsselgenerierung$' | head -n1) ||
    fail "no key dialog in the dark scheme"
sleep 0.3
import -window root "$artifacts/key-dialog-dark.png"
xdotool keydown x
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^Schlüsselgenerierung\$" >/dev/null' ||
    { xdotool keyup x; fail "a held key did not close the key dialog"; }
sleep 1.5
xdotool keyup x
after_held=$(copy_memo k)
[ "$after_held" = "$before_held" ] || fail "a key held past the dialog typed into Memo1: $before_held -> $after_held"
xdotool key alt+k ctrl+End
xdotool type --delay 15 'y'
expect_memo k "${before_held}y"

close_and_check
echo "real window test passed"

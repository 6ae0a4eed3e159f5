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

# Counts the pixels of colour $2 (#RRGGBB) in the region $3 (WxH+X+Y) of
# the main window's image $1.
pixels_of() {
    convert "$1" -crop "$3" +repage -format %c histogram:info:- |
        awk -v c="$2" 'toupper($0) ~ toupper(c) { n += $1 } END { print n + 0 }'
}

# Two equal blocks and a partly filled third: the hex of the first two
# shows one tint (the first of the palette), and with the cursor at the end
# of the hex, block 3 is lit in Memo1 as well. Memo2 lies at 2,152 in the
# window, 523 x 86; Memo1 at 2,15, 523 x 87.
xdotool windowactivate --sync "$main"
xdotool key --delay 20 alt+k ctrl+a
xdotool type --delay 15 'ABCDEFGHABCDEFGH!'
expect_memo k 'ABCDEFGHABCDEFGH!'
xdotool key alt+i
expect_memo e 'ABCDEFGHABCDEFGH!'
# Copying selected all of Memo1 and Memo3; a selection hides the marks.
xdotool key --delay 20 alt+k ctrl+End alt+e ctrl+End alt+c ctrl+End
sleep 0.3
import -window "$main" "$work/marks.png"
tinted=$(pixels_of "$work/marks.png" '#FFC4C4' 523x86+2+152)
((tinted > 500)) || fail "the hex of the two equal blocks is not tinted ($tinted pixels)"
lit=$(pixels_of "$work/marks.png" '#FFB84D' 523x87+2+15)
((lit > 20)) || fail "block 3 is not lit in Memo1 ($lit pixels)"
import -window root "$artifacts/block-marks.png"

# Closing the main window ends the program with exit code 0.
xdotool windowactivate --sync "$main"
xdotool key alt+F4
wait_for 10 sh -c "! kill -0 $kolvane_pid 2>/dev/null" || fail "kolvane did not exit"
status=0
wait "$kolvane_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status"
# Qt's warnings go to the program's output, which a sound run leaves empty.
[ ! -s "$work/kolvane.log" ] || fail "the program printed warnings"
echo "real window test passed"

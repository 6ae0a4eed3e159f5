#!/usr/bin/env bash
# The program as a screen reader meets it: an X session with the
# accessibility bus, the program started with assistive technology enabled,
# and screen-reader.py listening for text changes while it drives a session
# through AT-SPI and xdotool. The program must live to the end and print
# nothing. SESSION is the Python script that drives it, screen-reader.py
# unless named.
# Usage: screen-reader.sh KOLVANE ARTIFACT_DIR [SESSION]
set -euo pipefail

kolvane=$1
artifacts=$2
session=${3:-$(dirname "$0")/screen-reader.py}
name=$(basename "$session" .py)
mkdir -p "$artifacts"

# shellcheck source=x-session.sh
source "$(dirname "$0")/x-session.sh"

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
# As a screen reader does when it starts: the desktop's accessibility is on.
wait_for 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null 2>&1 || fail "the accessibility bus did not start"

"$kolvane" >"$work/kolvane.log" 2>&1 &
kolvane_pid=$!
pids+=($kolvane_pid)
timeout 15 xdotool search --sync --onlyvisible --name '^Tambrel - Kolvane$' >/dev/null ||
    fail "no main window"

status=0
timeout 100 /usr/bin/python3 "$session" "$artifacts" || status=$?
import -window root "$artifacts/$name.png" 2>/dev/null || true
kill -0 "$kolvane_pid" 2>/dev/null || {
    wait "$kolvane_pid" && code=0 || code=$?
    fail "the program died during the session (exit $code)"
}
((status == 0)) || fail "the session $name had faults"
[ ! -s "$work/kolvane.log" ] || fail "the program printed something"
echo "$name session: ok"

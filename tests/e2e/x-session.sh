# Sourced by the tests that need a real X server: starts Xvfb and openbox on
# a display of their own, exports DISPLAY, and ends both when the test ends.
# The screen is $screen_size (WxH) if the test sets it, else 1024x768.
# Gives the test: $work (a temporary directory, removed at the end), $pids
# (processes to end, last first), fail MESSAGE (keeps a screenshot in
# $artifacts, exits 1), wait_for SECONDS COMMAND... and
# pixels_of IMAGE COLOUR REGION.
work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    # What the program wrote, a sanitizer's report among it.
    [ -s "$work/kolvane.log" ] && cat "$work/kolvane.log" >&2
    import -window root "$artifacts/failure.png" 2>/dev/null || true
    exit 1
}

# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Counts the pixels of colour $2 (#RRGGBB) in the region $3 (WxH+X+Y) of
# the image $1.
pixels_of() {
    convert "$1" -crop "$3" +repage -format %c histogram:info:- |
        awk -v c="$2" 'toupper($0) ~ toupper(c) { n += $1 } END { print n + 0 }'
}

# A display number of the server's own choosing, so that parallel runs and
# a developer's X server never clash.
Xvfb -displayfd 3 -screen 0 "${screen_size:-1024x768}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/run" HOME="$work"
mkdir -m 700 "$XDG_RUNTIME_DIR"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start"


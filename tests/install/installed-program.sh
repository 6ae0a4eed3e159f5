#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks it the way a desktop
# uses it: exactly the expected files; the menu entry's icon found by the icon
# theme; the entry's command found on the PATH, starting the program under a
# real X server with its title and that same icon on its window.
# Last, uninstalling removes every file again.
# Usage: installed-program.sh SOURCE_DIR BUILD_DIR INSTALLED_FILES THEME_ICON ARTIFACT_DIR
set -euo pipefail

source_dir=$1
build=$2
expected=$3
theme_icon=$4
artifacts=$5
mkdir -p "$artifacts"
prefix=/usr/local

# shellcheck source=../e2e/x-session.sh
source "$(dirname "$0")/../e2e/x-session.sh"

root="$work/root"
DESTDIR="$root" "$source_dir/scripts/install.sh" "$build" "$prefix" "$work/list" >"$work/install.log" ||
    fail "install: $(cat "$work/install.log")"

sed "s|^|.$prefix/|" "$expected" | sort >"$work/expected"
(cd "$root" && find . -type f -o -type l | sort) >"$work/installed"
diff -u "$work/expected" "$work/installed" || fail "the installed files differ from $expected"

# Only the installed tree is searched: XDG_DATA_DIRS for the theme, PATH for
# the command. The theme's own description comes from the system, as on a
# desktop, but none of its pictures.
entry=$(ls "$root$prefix"/share/applications/*.desktop)
key() { sed -n "s/^$1=//p" "$entry"; }
mkdir -p "$work/system/icons/hicolor"
cp /usr/share/icons/hicolor/index.theme "$work/system/icons/hicolor/"
export XDG_DATA_DIRS="$root$prefix/share:$work/system" PATH="$root$prefix/bin:/usr/bin:/bin"
"$theme_icon" "$(key Icon)" 48 "$work/theme-48.png" || fail "the icon theme does not find Icon=$(key Icon)"
command=$(command -v "$(key Exec)") || fail "Exec=$(key Exec) is not on the PATH"
[ "$command" = "$root$prefix/bin/kolvane" ] || fail "Exec=$(key Exec) runs $command"

"$command" >"$work/kolvane.log" 2>&1 &
pids+=($!)
main=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tambrel - Kolvane$' | head -n1) ||
    fail "the installed program shows no main window: $(cat "$work/kolvane.log")"
[ "$(xdotool getwindowname "$main")" = "Tambrel - Kolvane" ] || fail "main window title"

# _NET_WM_ICON holds width, height and the ARGB pixels of each picture. One of
# 64 x 64 keeps the 32-pixel icon sharp at twice the scale; the one of 48 x 48
# must be the picture the theme has.
xprop -id "$main" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON | tr -d ' ' | sed 's/^_NET_WM_ICON=//' |
    tr ',' '\n' >"$work/icons"
awk -v dir="$work" '
    { v[NR] = $1 }
    END {
        for (i = 1; i + 1 <= NR; i += 2 + v[i] * v[i + 1]) {
            w = v[i]; h = v[i + 1]
            print w "x" h > (dir "/icon-sizes")
            if (w != 48 || h != 48) continue
            out = dir "/window-48.pam"
            printf "P7\nWIDTH 48\nHEIGHT 48\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" > out
            for (p = 0; p < w * h; p++) {
                a = v[i + 2 + p]
                printf "%c%c%c%c", int(a / 65536) % 256, int(a / 256) % 256, a % 256, int(a / 16777216) > out
            }
        }
    }' "$work/icons"
grep -qx 64x64 "$work/icon-sizes" || fail "no 64 x 64 window icon: $(tr '\n' ' ' <"$work/icon-sizes")"
[ -s "$work/window-48.pam" ] || fail "no 48 x 48 window icon"
differing=$(compare -metric AE -fuzz 1% "$work/window-48.pam" "$work/theme-48.png" null: 2>&1) || true
[ "$differing" = 0 ] || fail "the window icon differs from the theme's in $differing pixels"
"$source_dir/scripts/uninstall.sh" "$work/list" >"$work/uninstall.log" || fail "uninstall failed"
left=$(cd "$root" && find . -type f -o -type l)
[ -z "$left" ] || fail "uninstall left: $left"
echo "installed program test passed; window icons: $(tr '\n' ' ' <"$work/icon-sizes")"

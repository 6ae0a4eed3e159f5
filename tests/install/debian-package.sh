#!/usr/bin/env bash
# Builds the Debian package as make package does, into a directory of its own,
# and checks its name, its control fields with the dependencies dpkg-shlibdeps
# computed, its changelog, that it holds exactly the install tree and its
# lintian overrides, and that lintian reports nothing else about it.
# Usage: debian-package.sh BUILD_DIR INSTALLED_FILES VERSION
set -euo pipefail

build=$1
expected=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
deb="$work/kolvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"

dpkg-deb --info "$deb" >"$work/info"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[ "$(field Package)" = kolvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
[ -n "$(field Description)" ] || fail "no Description"
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends: $(field Recommends)"
# Computed, not written down: versioned entries for the libraries the program
# links, the C library included.
depends=$(field Depends)
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
    [[ ", $depends," == *", $library (>= "* ]] || fail "Depends lacks $library: $depends"
done

dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/contents"
{
    sed 's|^|./usr/|' "$expected"
    echo ./usr/share/lintian/overrides/kolvane
} | sort >"$work/expected"
diff -u "$work/expected" "$work/contents" || fail "the package holds other files than $expected"

# A new version needs its changelog entry.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kolvane/changelog.gz | gunzip >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$logged" = "$version" ] || fail "the changelog's last entry is $logged, the package $version"

# Every tag, informational and pedantic ones too, fails unless the package
# overrides it with its reason; an override that no longer matches is a tag.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" >"$work/lintian" 2>&1 ||
    fail "lintian: $(grep -v '^running with root' "$work/lintian")"
echo "debian package test passed: $(basename "$deb"), Depends: $depends"

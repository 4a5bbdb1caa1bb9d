#!/usr/bin/env bash
# Builds the Debian source package the way a Debian machine does (dpkg-buildpackage -us -uc,
# the source and the binary package, with the package's own tests) from a copy of the source
# tree in a temporary folder, and checks what it made: lintian on the .changes, hardening-check
# on the program, the AppStream metainfo, and the package's autopkgtest run on the unpacked
# package. Build folders in the tree are left out of the copy.
# Usage: package_source.sh      (exit 77: skipped)
set -u

for tool in dpkg-buildpackage dh lintian; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
        exit 77
    fi
done
# The package's build runs tests: this one among them would build the package again.
if [ -n "${TARVIK_BUILDING_PACKAGE:-}" ]; then
    echo "SKIP: already inside a build of the package"
    exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/package_checks.sh
. "$here/package_checks.sh" || exit 1

# The set-up installs every build dependency, so that a fresh machine can build the package.
# shellcheck source=scripts/setup.sh
. "$source/scripts/setup.sh" || exit 1
missing=()
while IFS= read -r dependency; do
    [ "$dependency" = debhelper-compat ] && dependency=debhelper
    [[ " ${TARVIK_PACKAGES[*]} " == *" $dependency "* ]] || missing+=("$dependency")
done < <(sed -n '/^Build-Depends:/,/^[A-Z]/{/^Build-Depends:/s/^[^:]*://;/^[A-Z]/d;p}' "$source/debian/control" |
    tr ',' '\n' | sed 's/[(<].*//; s/[[:space:]]//g; /^$/d')
if [ ${#missing[@]} -ne 0 ]; then
    echo "FAIL: debian/control's Build-Depends names what scripts/setup.sh does not install: ${missing[*]}"
    exit 1
fi
echo "ok: scripts/setup.sh installs every build dependency in debian/control"

# dpkg-buildpackage writes beside the tree it builds: the copy is the only thing in $work/out.
tree=$work/out/tarvik
mkdir -p "$tree"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # What git tracks or would add, as it is now in the work tree.
    (cd "$source" && git ls-files -z -co --exclude-standard --deduplicate |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -cf -) | tar -xf - -C "$tree" || exit 1
else
    excluded=(--exclude=./.git)
    while IFS= read -r cache; do
        excluded+=("--exclude=./$(dirname "${cache#"$source"/}")")
    done < <(find "$source" -name CMakeCache.txt)
    tar -C "$source" "${excluded[@]}" -cf - . | tar -xf - -C "$tree" || exit 1
fi
echo "ok: copied the source tree into $tree"

# The build shares the machine with the tests ctest runs beside it.
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
started=$SECONDS
(cd "$tree" && TARVIK_BUILDING_PACKAGE=1 dpkg-buildpackage -us -uc -j"$jobs") >"$work/build.log" 2>&1
built=$?
if [ $built -ne 0 ]; then
    echo "FAIL: dpkg-buildpackage -us -uc exited with $built:"
    tail -n 80 "$work/build.log"
    exit 1
fi
echo "ok: dpkg-buildpackage -us -uc -j$jobs built in $((SECONDS - started)) s: $(cd "$work/out" && echo *.*)"
packages=("$work"/out/tarvik_*.deb)
changes=("$work"/out/tarvik_*.changes)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ] || [ ! -f "${changes[0]}" ]; then
    echo "FAIL: no tarvik_*.deb and .changes among: $(ls "$work/out")"
    exit 1
fi
package=${packages[0]}

status=0
check_depends "$package" || status=1
lint_package "${changes[0]}" || status=1
root=$work/root
dpkg-deb -x "$package" "$root" || exit 1
check_hardening "$root/usr/bin/tarvik" || status=1
check_metainfo "$root/usr/share" || status=1
TARVIK_PACKAGE_ROOT=$root bash "$tree/debian/tests/installed-program" >"$work/autopkgtest.log" 2>&1
tested=$?
sed 's/^/  /' "$work/autopkgtest.log"
case $tested in
0) echo "ok: debian/tests/installed-program passes on the unpacked package" ;;
77) echo "skip: debian/tests/installed-program, a tool it needs is missing (above)" ;;
*)
    echo "FAIL: debian/tests/installed-program exited with $tested"
    status=1
    ;;
esac
[ $status -eq 0 ] || exit 1
echo "PASS: the source package builds ${package##*/}, which passes lintian, hardening-check and appstreamcli"

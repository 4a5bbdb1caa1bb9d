#!/usr/bin/env bash
# Makes the Debian package from the build folder, in a temporary folder, and runs lintian on
# it. An error or a warning fails; info and pedantic tags are shown but do not.
# Usage: package_lintian.sh /path/to/build/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/build/tarvik}
for tool in lintian dpkg-deb; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/build_folder.sh
. "$here/e2e/build_folder.sh" || exit 1
find_build_folder "$tarvik"
cpack=$(dirname "$cmake_command")/cpack
[ -x "$cpack" ] || cpack=cpack

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cpack installs through the build folder's install script.
keeping_manifest "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1
packed=$?
packages=("$work"/out/*.deb)
if [ $packed -ne 0 ] || [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "FAIL: cpack -G DEB exited with $packed and made: ${packages[*]##*/}"
    cat "$work/cpack.log"
    exit 1
fi
package=${packages[0]}
echo "ok: cpack made ${package##*/}"
# Qt's Wayland platform is loaded, not linked: the package has to name it itself.
depends=$(dpkg-deb --field "$package" Depends)
if ! tr ',' '\n' <<<"$depends" | grep -qx ' *qt6-wayland'; then
    echo "FAIL: the package does not depend on qt6-wayland: Depends: $depends"
    exit 1
fi
echo "ok: Depends: $depends"

# lintian only advises against root (on stderr); its checks are the same.
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$package" \
    >"$work/lintian.log" 2>&1
checked=$?
echo "--- lintian output:"
cat "$work/lintian.log"
if [ $checked -ne 0 ]; then
    echo "FAIL: lintian exited with $checked: an error or warning above"
    exit 1
fi
echo "PASS: lintian finds no error or warning in ${package##*/}"

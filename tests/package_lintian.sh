#!/usr/bin/env bash
# Makes the Debian package from the build folder with cpack, in a temporary folder, and checks
# it: lintian (an error, a warning or a hardening tag fails; info and pedantic tags are shown
# but do not), hardening-check on the program, and the AppStream metainfo it holds.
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
# shellcheck source=tests/package_checks.sh
. "$here/package_checks.sh" || exit 1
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

status=0
check_depends "$package" || status=1
lint_package "$package" || status=1
dpkg-deb -x "$package" "$work/root" || exit 1
check_hardening "$work/root/usr/bin/tarvik" || status=1
check_metainfo "$work/root/usr/share" || status=1
[ $status -eq 0 ] || exit 1
echo "PASS: ${package##*/} passes the checks above"

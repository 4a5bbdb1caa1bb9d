#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop gets: the program, a
# desktop entry that desktop-file-validate accepts, the AppStream metainfo that agrees with it,
# the icon at each size the entry's Icon name is looked up in, the copyright, the changelog and
# a manual page that man renders.
# Then starts the installed program the way a launcher does, from the entry's Exec line with
# two files for %F, and checks that the frame comes up as the window the entry names
# (StartupWMClass). The frame is shown only once every file has opened.
# Usage: x11_install.sh /path/to/build/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/build/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
# shellcheck source=tests/e2e/build_folder.sh
. "$here/build_folder.sh" || exit 1
# shellcheck source=tests/package_checks.sh
. "$here/../package_checks.sh" || exit 1
e2e_need desktop-file-validate Xvfb xdotool
find_build_folder "$tarvik"

work=$(mktemp -d)
trap e2e_cleanup EXIT
prefix=$work/prefix
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

keeping_manifest "$cmake_command" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
installed=$?
if [ $installed -ne 0 ]; then
    echo "FAIL: cmake --install $build --prefix $prefix exited with $installed:"
    cat "$work/install.log"
    exit 1
fi
echo "ok: installed into a temporary prefix"

if [ -x "$prefix/bin/tarvik" ]; then
    echo "ok: bin/tarvik"
else
    fail "bin/tarvik is missing or not executable"
fi

# The width and height a PNG file's header gives, as "WxH".
png_size() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h}"
}
for size in 32 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/tarvik.png
    if [ ! -f "$icon" ]; then
        fail "share/icons/hicolor/${size}x${size}/apps/tarvik.png is missing"
    elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
        fail "hicolor/${size}x${size}/apps/tarvik.png is not a ${size}x${size} PNG: $(png_size "$icon" || echo 'not a PNG')"
    else
        echo "ok: hicolor/${size}x${size}/apps/tarvik.png, a ${size}x${size} PNG"
    fi
done

# The copyright and changelog a Debian system expects, and the manual page.
doc=$prefix/share/doc/tarvik
if grep -q '^Copyright: .*The Tarvik developers$' "$doc/copyright" 2>/dev/null; then
    echo "ok: share/doc/tarvik/copyright names The Tarvik developers"
else
    fail "share/doc/tarvik/copyright is missing or names no copyright holder"
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
top=$(gzip -dc "$doc/changelog.gz" 2>/dev/null | head -n 1)
if [ "${top%%;*}" = "tarvik ($version) unstable" ]; then
    echo "ok: share/doc/tarvik/changelog.gz begins with version $version"
else
    fail "share/doc/tarvik/changelog.gz does not begin with version $version: ${top:-not a gzip file}"
fi
page=$prefix/share/man/man1/tarvik.1.gz
if [ ! -f "$page" ]; then
    fail "share/man/man1/tarvik.1.gz is missing"
elif ! command -v man >/dev/null 2>&1; then
    echo "skip: man is not installed, so share/man/man1/tarvik.1.gz is not rendered"
else
    # As lintian renders it: any message from man or groff is a fault in the page.
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
        >/dev/null 2>"$work/man.log"
    rendered=$?
    if [ $rendered -ne 0 ] || [ -s "$work/man.log" ]; then
        fail "man -l share/man/man1/tarvik.1.gz exited with $rendered:"
        cat "$work/man.log"
    elif ! LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^ *tarvik \[FILE\.\.\.\]$'; then
        fail "man -l share/man/man1/tarvik.1.gz shows no synopsis \"tarvik [FILE...]\""
    else
        echo "ok: man -l renders share/man/man1/tarvik.1.gz without a warning"
    fi
fi

entry=$prefix/share/applications/tarvik.desktop
if [ ! -f "$entry" ]; then
    fail "share/applications/tarvik.desktop is missing"
    exit 1
fi
if desktop-file-validate "$entry" >"$work/validate.log" 2>&1; then
    echo "ok: desktop-file-validate accepts share/applications/tarvik.desktop"
else
    fail "desktop-file-validate rejects share/applications/tarvik.desktop:"
    cat "$work/validate.log"
fi
check_metainfo "$prefix/share" || status=1
key() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
for pair in "Name=Tarvik" "Type=Application" "Icon=tarvik" "Terminal=false" "Exec=tarvik %F"; do
    if [ "$(key "${pair%%=*}")" = "${pair#*=}" ]; then
        echo "ok: $pair"
    else
        fail "the entry has ${pair%%=*}=$(key "${pair%%=*}"), not ${pair#*=}"
    fi
done
wmclass=$(key StartupWMClass)
[ -n "$wmclass" ] || fail "the entry names no StartupWMClass"
[ $status -eq 0 ] || exit $status

# The launcher's command: the Exec line's words, %F replaced by the files, the program found
# on PATH, absolute paths, started from elsewhere.
mkdir -p "$work/docs" "$work/elsewhere"
printf '<%% Response.Write("first") %%>\r\n' >"$work/docs/first page.asp"
printf '<html><body>second</body></html>\r\n' >"$work/docs/second.htm"
files=("$work/docs/first page.asp" "$work/docs/second.htm")
read -r -a words <<<"$(key Exec)"
command=()
for word in "${words[@]}"; do
    if [ "$word" = "%F" ]; then command+=("${files[@]}"); else command+=("$word"); fi
done
export PATH="$prefix/bin:$PATH"
on_path=$(command -v "${command[0]}")
if [ "$on_path" != "$prefix/bin/tarvik" ]; then
    fail "Exec's ${command[0]} is found as $on_path, not the installed program"
    exit 1
fi
echo "ok: Exec runs the installed bin/tarvik"

e2e_start_x
# A launcher starts it on the desktop's display, whatever platform a test run asked for.
unset QT_QPA_PLATFORM
tarvik=$on_path
e2e_start_tarvik "$work/elsewhere" "${command[@]:1}"
e2e_ok "the frame window \"$(e2e_name "$frame")\" came up with both files opened"
xdotool search --class "^$wmclass\$" 2>/dev/null | grep -qx "$frame" ||
    e2e_fail "its window class is not the entry's StartupWMClass, $wmclass"
e2e_ok "its window class is the entry's StartupWMClass, $wmclass"
echo "PASS: the install has the program, a valid desktop entry and metainfo, its icons, documents and manual page, and starts from the entry"

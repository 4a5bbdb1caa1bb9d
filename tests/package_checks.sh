# shellcheck shell=bash disable=SC2154
# Shared by the scripts that check what an install or a package holds. Sourced, not run.
# The caller sets: work (a temp folder). Each check prints what it finds and returns non-zero
# after a "FAIL:" line. A tool that is missing is named, and its check skipped.
# TARVIK_HARDENED=OFF (the build says so for a sanitizer or an unoptimised build) skips what a
# hardened build is checked for.

tarvik_metainfo=org.example.tarvik.metainfo.xml

have_tool() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "skip: $1 is not installed (apt-get install $2): $3"
    return 1
}

# Qt's Wayland platform is loaded, not linked: the package has to name it itself.
check_depends() {
    local depends
    depends=$(dpkg-deb --field "$1" Depends)
    if ! tr ',' '\n' <<<"$depends" | grep -qx ' *qt6-wayland'; then
        echo "FAIL: ${1##*/} does not depend on qt6-wayland: Depends: $depends"
        return 1
    fi
    echo "ok: Depends: $depends"
}

# lintian on a .deb or a .changes: no error or warning, and no hardening tag in a hardened
# build. Info and pedantic tags are shown.
lint_package() {
    # lintian only advises against root (on stderr); its checks are the same.
    lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$1" \
        >"$work/lintian.log" 2>&1
    local checked=$?
    echo "--- lintian output for ${1##*/}:"
    cat "$work/lintian.log"
    if [ $checked -ne 0 ]; then
        echo "FAIL: lintian exited with $checked: an error or warning above"
        return 1
    fi
    if [ "${TARVIK_HARDENED:-ON}" = OFF ]; then
        echo "ok: lintian finds no error or warning in ${1##*/} (hardening tags allowed: not a hardened build)"
        return 0
    fi
    if grep -q ' hardening-' "$work/lintian.log"; then
        echo "FAIL: lintian finds the hardened build's program lacking a hardening feature"
        return 1
    fi
    echo "ok: lintian finds no error, warning or hardening tag in ${1##*/}"
}

# Every line of hardening-check but control flow integrity: Debian 12's start files carry no
# IBT or SHSTK marking, so that no program linked there has it, and hardening=+all there does
# not ask for it.
check_hardening() {
    if [ "${TARVIK_HARDENED:-ON}" = OFF ]; then
        echo "skip: hardening-check, this build is not hardened (sanitizers, or no optimisation)"
        return 0
    fi
    have_tool hardening-check devscripts "the program's hardening is not checked" || return 0
    if ! hardening-check --nocfprotection "$1" >"$work/hardening.log" 2>&1; then
        cat "$work/hardening.log"
        echo "FAIL: hardening-check finds ${1#"$work"/} not hardened"
        return 1
    fi
    echo "ok: hardening-check passes ${1#"$work"/}: PIE, stack protector, fortify, relro, bindnow"
}

# The words between <tag> and </tag> in the metainfo file $1, sorted, one a line.
metainfo_values() { grep -o "<$2>[^<]*</$2>" "$1" | sed "s|<$2>\(.*\)</$2>|\1|" | sort; }

# The desktop entry's values for key $2, a list split at ";", sorted, one a line.
entry_values() { sed -n "s/^$2=//p" "$1" | head -n 1 | tr ';' '\n' | sed '/^$/d' | sort; }

# The metainfo under the share folder $1: appstreamcli finds no issue at all in it, nor in the
# tree it is installed in, and it agrees with the desktop entry it names as launchable.
check_metainfo() {
    local share=$1 metainfo=$1/metainfo/$tarvik_metainfo status=0
    if [ ! -f "$metainfo" ]; then
        echo "FAIL: share/metainfo/$tarvik_metainfo is not installed"
        return 1
    fi
    echo "ok: share/metainfo/$tarvik_metainfo is installed"
    if have_tool appstreamcli appstream "the metainfo is not validated"; then
        local check
        for check in "validate $metainfo" "validate-tree $(dirname "$share")"; do
            # shellcheck disable=SC2086
            appstreamcli ${check%% *} --pedantic --no-net "${check#* }" >"$work/appstream.log" 2>&1
            local validated=$?
            if [ $validated -ne 0 ] || grep -q '^ *[EWIP]: ' "$work/appstream.log"; then
                cat "$work/appstream.log"
                echo "FAIL: appstreamcli ${check%% *} --pedantic exited with $validated or found an issue"
                status=1
            else
                echo "ok: appstreamcli ${check%% *} --pedantic finds no issue"
            fi
        done
    fi
    local launchable entry
    launchable=$(sed -n 's|.*<launchable type="desktop-id">\([^<]*\)</launchable>.*|\1|p' "$metainfo" | head -n 1)
    entry=$share/applications/$launchable
    if [ -z "$launchable" ] || [ ! -f "$entry" ]; then
        echo "FAIL: the metainfo's launchable \"$launchable\" is no installed desktop entry"
        return 1
    fi
    local pair
    for pair in Name:name Comment:summary; do
        if [ "$(entry_values "$entry" "${pair%%:*}")" != "$(metainfo_values "$metainfo" "${pair#*:}")" ]; then
            echo "FAIL: the entry's ${pair%%:*} \"$(entry_values "$entry" "${pair%%:*}")\" is not the metainfo's ${pair#*:}"
            status=1
        fi
    done
    for pair in MimeType:mediatype Categories:category Keywords:keyword; do
        if ! diff <(entry_values "$entry" "${pair%%:*}") <(metainfo_values "$metainfo" "${pair#*:}") \
            >"$work/agree.log"; then
            echo "FAIL: the entry's ${pair%%:*} and the metainfo's ${pair#*:}s differ (< entry, > metainfo):"
            cat "$work/agree.log"
            status=1
        fi
    done
    [ $status -eq 0 ] && echo "ok: the metainfo agrees with $launchable: name, summary, MIME types, categories, keywords"
    return $status
}

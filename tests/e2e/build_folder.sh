# shellcheck shell=bash disable=SC2154
# Shared by the scripts that install or package from a build folder. Sourced, not run.
# The caller sets: work (a temp folder).

# Sets build (the folder the given built program is in) and cmake_command (the cmake that
# configured it, or the one on PATH).
find_build_folder() {
    build=$(cd "$(dirname "$1")" && pwd)
    if [ ! -f "$build/cmake_install.cmake" ]; then
        echo "FAIL: $build is not a configured build folder"
        exit 1
    fi
    cmake_command=$(sed -n 's/^CMAKE_COMMAND:INTERNAL=//p' "$build/CMakeCache.txt")
    [ -x "$cmake_command" ] || cmake_command=cmake
}

# Runs a command that installs from the build folder. An install writes its list of files
# into the folder: the user's own list is put back. Returns the command's status.
keeping_manifest() {
    local manifest=$build/install_manifest.txt kept=$work/kept_manifest status
    [ -f "$manifest" ] && cp -p "$manifest" "$kept"
    "$@"
    status=$?
    if [ -f "$kept" ]; then cp -p "$kept" "$manifest"; else rm -f "$manifest"; fi
    return $status
}

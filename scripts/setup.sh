# Shared by scripts/run and scripts/test: installs the Debian packages that are missing.
# Sourced, not run.

# qt6-wayland: Qt's Wayland platform, so that the program runs natively in a Wayland session;
# weston: the headless compositor the Wayland test starts; imagemagick: the tests' screenshots.
# xclip: the other program that owns the clipboard in the end-to-end scripts; libxcb1-dev: the
# clipboard's own questions to an X11 owner.
# build-essential, dpkg-dev, debhelper: building the Debian source package (dpkg-buildpackage);
# devscripts: hardening-check; appstream: appstreamcli, which validates the metainfo.
# libutf8proc-dev: the character widths of the text engine, found through pkg-config.
# libx11-dev, libxext-dev, libxtst-dev: the benchmark's typing-latency meter is built against them.
TARVIK_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev qt6-wayland
  fonts-liberation fonts-dejavu-core xvfb xauth xdotool xclip x11-xkb-utils poppler-utils weston imagemagick
  desktop-file-utils dbus-daemon at-spi2-core python3-pyatspi lintian man-db
  build-essential dpkg-dev debhelper devscripts appstream
  clang-format libutf8proc-dev pkg-config libx11-dev libxext-dev libxtst-dev)

tarvik_install_missing() {
  local missing=()
  local p
  for p in "${TARVIK_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo="sudo"
    else
      echo "tarvik: these Debian packages are missing; install them as root:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "tarvik: installing ${missing[*]}" >&2
  $sudo apt-get update -q >/dev/null || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null || return 1
}

tarvik_build() {
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$TARVIK_ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  fi
  cmake --build "$dir" -j "$(nproc)"
}

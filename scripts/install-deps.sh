#!/usr/bin/env bash
# Installs the Debian packages ToZUK needs that are not there yet; quick and
# silent when nothing is missing. The virtual display, a window manager and
# xdotool are there for the desktop's tests, Weston for its Wayland test and
# AT-SPI for the windows as a screen reader sees them (--virtual-display is
# kept for the scripts that ask for them).
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev qt6-base-dev libgl-dev libzip-dev libdeflate-dev pkgconf zip unzip p7zip-full poppler-utils
          fonts-urw-base35 ckermit shared-mime-info desktop-file-utils man-db dpkg-dev
          libssl-dev openssl lintian libsqlite3-dev sqlite3 nlohmann-json3-dev jq ghostscript dbus-daemon dbus-bin
          xvfb xauth openbox xdotool wmctrl x11-utils bash-completion libreoffice-impress
          qt6-wayland weston at-spi2-core python3-pyatspi gir1.2-atspi-2.0 cups cups-client)
[ "${1:-}" = --virtual-display ] && packages+=(xvfb xauth)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A package manager at work beside this one (an update, a desktop's software
# centre) holds the lock: wait for it, up to ten minutes, rather than fail.
lock_wait=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock_wait[@]}" update -q
# LibreOffice's full build, for the tests that print from it to CUPS (the
# nogui build has no printing): its nogui packages give way.
replaced=()
[[ " ${missing[*]} " == *" libreoffice-impress "* ]] &&
  replaced=(libreoffice-impress-nogui- libreoffice-draw-nogui- libreoffice-core-nogui-)
"${sudo[@]}" apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}" \
  "${replaced[@]}"

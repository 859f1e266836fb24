#!/usr/bin/env bash
# Installs what building, running and testing QmPlayer needs on Debian 12.
# Quick when everything is there: it only calls apt-get for missing packages.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libqt6opengl6-dev qt6-svg-dev
  libgl-dev libxkbcommon-dev libxcb1-dev libx11-dev
  libglib2.0-dev shared-mime-info appstream desktop-file-utils
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-base-apps
  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
  gstreamer1.0-x gstreamer1.0-pulseaudio gstreamer1.0-gl
  libdvdread-dev libdvdnav-dev dvdauthor ffmpeg
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core fonts-liberation
  pulseaudio pulseaudio-utils dbus dbus-x11
  qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-14 libclang-rt-14-dev llvm-14 python3
  time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian packages the project needs, skipping what is installed.
# Sourced by scripts/test and scripts/run; safe to run on its own.
set -euo pipefail

BRIS_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld
  clang
  libgtest-dev libgmock-dev
  qt6-base-dev libqscintilla2-qt6-dev libqt6svg6 qt6-translations-l10n adwaita-icon-theme libx11-dev
  zlib1g-dev libminizip-dev
  libhidapi-dev libusb-1.0-0-dev libftdi1-dev
  xvfb xauth xdotool openbox imagemagick x11-apps
  shared-mime-info
  passwd
  stress-ng
  fonts-wqy-microhei
  cc65 tcc
  gcc-avr avr-libc simavr libsimavr-dev
)

bris_install_deps() {
  local missing=()
  for p in "${BRIS_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  bris_install_deps
fi

#!/usr/bin/env bash
# Installs what building, running and testing Velmora need on Debian 12.
# Does nothing when everything is there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  # libxlsxwriter's link flags name zlib, which its package does not bring along
  libxlsxwriter-dev zlib1g-dev libfreexl-dev libsqlite3-dev
  fonts-wqy-zenhei
  postgresql postgresql-contrib
  unzip poppler-utils
  # scripts/package.sh: CPack computes the package's dependencies with
  # dpkg-shlibdeps and finds the programs among the files with file(1)
  dpkg-dev file
  # the icon's PNG sizes (scripts/render-icons.sh); the desktop entry and the
  # manual pages are checked by the tests with these
  librsvg2-bin desktop-file-utils man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

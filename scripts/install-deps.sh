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
  # the icon's PNG sizes (scripts/render-icons.sh)
  librsvg2-bin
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

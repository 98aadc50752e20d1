#!/usr/bin/env bash
# Tries the Debian package as an office gets it: installs it with apt in a
# fresh Debian 12 root (nothing there but the minimal base system), uses it as
# an ordinary user, removes and purges it, and checks that nothing of it is
# left under /usr. For developers, not CI: it needs root and the network.
#
#   sudo scripts/try-package.sh                            # builds the package first
#   sudo scripts/try-package.sh velmora_0.2.0_amd64.deb    # or tries the one given
#
# The base root is made once with debootstrap and kept in $FRESH_BASE (the one
# /work/shared/tools/fresh-debian-check keeps); every run works in a
# throwaway copy of it. The steps inside are scripts/try-package-inside.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "try-package.sh needs root (debootstrap, mount, chroot)" >&2; exit 2; }
if [ $# -ge 1 ]; then
  deb=$(realpath "$1")
else
  deb=$(realpath "$(scripts/package.sh | tail -1)")
fi
base=${FRESH_BASE:-/var/tmp/fresh-debian-base}
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
[ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null)

if [ ! -x "$base/bin/bash" ]; then
  command -v debootstrap >/dev/null || { apt-get update -qq; apt-get install -y -qq debootstrap >/dev/null; }
  echo "making the base root in $base (once)"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >/dev/null
fi

work=$(mktemp -d /var/tmp/velmora-try.XXXXXX)
cleanup() {
  for m in dev/pts dev sys proc; do mountpoint -q "$work/root/$m" && umount -l "$work/root/$m"; done
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$base" "$work/root"
if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
  cp /etc/apt/sources.list.d/*.sources "$work/root/etc/apt/sources.list.d/"
  rm -f "$work/root/etc/apt/sources.list"
fi
cp /etc/resolv.conf "$work/root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$work/root/proc"
mount -t sysfs sys "$work/root/sys"
mount --bind /dev "$work/root/dev"
mount --bind /dev/pts "$work/root/dev/pts"
mkdir -p "$work/root/root/try"
cp "$deb" scripts/try-package-inside.sh "$work/root/root/try/"
echo "trying $(basename "$deb") in a fresh Debian 12 root"
chroot "$work/root" /bin/bash /root/try/try-package-inside.sh "/root/try/$(basename "$deb")"

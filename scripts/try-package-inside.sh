#!/usr/bin/env bash
# The steps of scripts/try-package.sh inside the fresh Debian 12 root: install
# the package given, use it as an ordinary user, remove and purge it. Prints
# each step and ends with PASS, or with FAIL and the reason.
set -euo pipefail
deb=$1
user=office
home=/home/$user
log=/root/try/steps.log
export DEBIAN_FRONTEND=noninteractive

step() { echo "== $*"; }
fail() {
  echo "FAIL: $*"
  exit 1
}
# Runs a command as the office's user, keeping its output in the log.
as_user() { runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
quietly() { "$@" >>"$log" 2>&1 || { tail -20 "$log"; fail "$*"; }; }
# No file of the package is left, and no folder that was only the package's.
nothing_left() {
  local left="" path
  while read -r path; do
    case "$path" in
      /usr/share/velmora*) [ -e "$path" ] && left="$left $path" ;;
      *) [ -e "$path" ] && [ ! -d "$path" ] && left="$left $path" ;;
    esac
  done </root/try/files.txt
  [ -z "$left" ] || fail "left after removal:$left"
  echo "nothing of the package is left"
}

step "apt install $(basename "$deb")"
quietly apt-get update
quietly apt install -y "$deb"
dpkg -L velmora >/root/try/files.txt
touch /root/try/installed.stamp
for f in /usr/bin/velmora /usr/bin/velconf /usr/bin/velctl /usr/share/velmora/Qr/frBJinfoGL.vrt \
  /usr/share/velmora/sample.xls /usr/share/velmora/sample.xlsx /usr/share/applications/velmora.desktop \
  /usr/share/icons/hicolor/48x48/apps/velmora.png /usr/share/icons/hicolor/scalable/apps/velmora.svg \
  /usr/share/man/man1/velctl.1.gz /usr/share/man/man1/velconf.1.gz \
  /usr/lib/systemd/user/velmora-backup.service /usr/lib/systemd/user/velmora-backup.timer; do
  [ -e "$f" ] || fail "$f is not installed"
done
if grep -E 'velbench|/tst_|client$' /root/try/files.txt; then fail "the package carries a test program"; fi
echo "$(grep -c . /root/try/files.txt) paths installed"

step "the backup timer's units"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify --man=no /usr/lib/systemd/user/velmora-backup.timer \
    /usr/lib/systemd/user/velmora-backup.service || fail "systemd-analyze verify"
  echo "systemd-analyze verify: no complaints"
else
  echo "no systemd here to check them with"
fi

step "--version of every program, without a display"
useradd -m "$user"
version=$(dpkg-query -W -f='${Version}' velmora)
for program in velmora velconf velctl; do
  printed=$(as_user "$program" --version) || fail "$program --version"
  echo "$printed"
  [ "$printed" = "$program $version" ] || fail "$program says \"$printed\", the package is $version"
done

step "velconf --install"
as_user velconf --install
[ -f "$home/.local/share/velmora/data/wstlhbs.db" ] || fail "no database in ~/.local/share/velmora/data"

step "velctl demo --houses 50 --months 3"
as_user velctl demo --houses 50 --months 3

step "velctl reconcile"
reconciled=$(echo | as_user velctl reconcile --operator admin --password-stdin) || fail "velctl reconcile: $reconciled"
echo "$reconciled"
[ "$reconciled" = "0 problems" ] || fail "reconcile found problems"

step "velctl backup"
echo | as_user velctl backup --operator admin --password-stdin
ls "$home"/.local/share/velmora/data/backup/dp*.back >/dev/null || fail "no backup in ~/.local/share/velmora/data/backup"

step "velctl export (velctl starts the client)"
echo | as_user velctl export TfrmWYQKbillTJ --out "$home/bills.xlsx" --operator admin --password-stdin
[ -s "$home/bills.xlsx" ] || fail "no bills.xlsx"

step "velmora --snapshot"
as_user env QT_QPA_PLATFORM=offscreen velmora --snapshot "$home/shots" >>"$log" 2>&1 || fail "velmora --snapshot"
pictures=$(find "$home/shots" -name '*.png' | wc -l)
echo "$pictures pictures"
[ -s "$home/shots/TFrmMain.png" ] && [ "$pictures" -ge 20 ] || fail "too few pictures, or no TFrmMain.png"

step "nothing written under /usr, settings and data with the user"
written=$(find /usr -newer /root/try/installed.stamp -not -type d)
[ -z "$written" ] || fail "written under /usr: $written"
for folder in "$home/.config/velmora" "$home/.local/share/velmora"; do
  [ -d "$folder" ] && find "$folder" | sed "s|^$home|~|" | sort
done

step "apt remove velmora"
quietly apt remove -y velmora
nothing_left

# A package that came from a file alone is unknown to apt once removed, so
# purging is tried on the package installed again.
step "apt install again, apt purge velmora"
quietly apt install -y "$deb"
quietly apt purge -y velmora
nothing_left
status=$(dpkg-query -W -f='${db:Status-Status}' velmora 2>/dev/null || echo unknown)
[ "$status" = "not-installed" ] || [ "$status" = "unknown" ] || fail "dpkg still knows velmora: $status"
[ -f "$home/.local/share/velmora/data/wstlhbs.db" ] && echo "the user's database stays, as user data does"

echo "PASS"

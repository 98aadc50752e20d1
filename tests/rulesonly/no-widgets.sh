#!/usr/bin/env bash
# Fails when the program links Qt's widgets or GUI, or does not link Qt SQL at all.
set -euo pipefail
libs=$(ldd "$1")
if grep -E 'libQt6(Widgets|Gui|PrintSupport)' <<<"$libs"; then
  echo "$1 links Qt widgets or GUI" >&2
  exit 1
fi
grep -q 'libQt6Sql' <<<"$libs" || { echo "$1 does not link Qt SQL: is it the rules-only program?" >&2; exit 1; }
echo "$1 links Qt Core and Qt SQL, no widgets"

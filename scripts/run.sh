#!/usr/bin/env bash
# Builds Velmora and starts the client on the embedded SQLite database.
# The first start creates the database in build/bin/data/.
#
#   scripts/run.sh --demo   starts it on a separate demonstration database
#                           (build/bin/data/demo.db), made by "velctl demo"
#                           on first use, so that every window has data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ "${1:-}" = "--demo" ]; then
  shift
  # Its own Config.ini beside the client's, naming data/demo.db.
  demo_config=build/bin/Config-demo.ini
  [ -f "$demo_config" ] || printf '[DBconn]\ndriver=sqlite\nDatabase=demo\n' >"$demo_config"
  [ -f build/bin/data/demo.db ] || build/bin/velctl demo --houses 600 --months 12 --config "$demo_config"
  exec build/bin/velmora --config "$demo_config" "$@"
fi
exec build/bin/velmora "$@"

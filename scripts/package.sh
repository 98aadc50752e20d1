#!/usr/bin/env bash
# Builds the Debian package velmora_<version>_amd64.deb into the top folder of
# the tree, for offices that install Velmora without a compiler:
#
#   scripts/package.sh
#   sudo apt install ./velmora_0.2.0_amd64.deb
#
# It builds in a folder of its own (build-package) without the tests, so the
# everyday build folder is left as it is. The version is the CMake project's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The everyday build's flags, so that ccache serves what that build compiled
# already; the programs in the package are stripped of their debugging data.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
rm -f build-package/velmora_*_amd64.deb
(cd build-package && cpack -G DEB >/dev/null)
package=$(ls build-package/velmora_*_amd64.deb)
mv "$package" .
echo "$(basename "$package")"

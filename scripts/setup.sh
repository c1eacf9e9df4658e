#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing, so repeated runs cost nothing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev libepoxy-dev libglm-dev
  libimgui-dev libstb-dev libbullet-dev libopenal-dev libtweeny-dev libsqlite3-dev nlohmann-json3-dev
  libtinygltf-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev clang libclang-rt-14-dev
  fonts-dejavu-core xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0)
# Named packages in place of the build's list: `make assets` installs Blender this way, for itself only.
[ $# -gt 0 ] && packages=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages that Quaverly builds and tests with. Idempotent,
# and quick when everything is there already.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libasio-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  curl
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

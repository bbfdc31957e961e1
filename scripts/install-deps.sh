#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks need.
# Idempotent: only packages that are missing are installed, and apt-get update runs
# only when something is missing. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libluajit-5.1-dev lua-cjson-dev
  libsqlite3-dev sqlite3
  libcurl4-openssl-dev curl
  libzip-dev libdeflate-dev unzip zip libarchive-tools minisign
  libssl-dev
  nlohmann-json3-dev libpugixml-dev
  libpng-dev libjpeg62-turbo-dev
  libglm-dev libbox2d-dev
  libsdl2-dev libsndfile1-dev
  libfreetype-dev fonts-dejavu-core fonts-wqy-microhei
  libcli11-dev libfmt-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nginx-light libcairo2-dev
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "install-deps: done"

#!/usr/bin/env bash
# Installs every Debian package Quillory needs to build, run and test.
# Quiet and quick when everything is already there; loud when a package cannot be had.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev qt6-svg-dev libgl-dev
    libsqlite3-dev sqlite3 libicu-dev libxlsxwriter-dev libarchive-dev libsodium-dev mdbtools-dev
    fonts-noto-cjk xvfb xauth poppler-utils
    qt6-translations-l10n
    clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq || { echo "install-deps: apt-get update failed" >&2; exit 1; }
if ! "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/tmp/quillory-apt.log 2>&1; then
    cat /tmp/quillory-apt.log >&2
    echo "install-deps: could not install: ${missing[*]}" >&2
    exit 1
fi

#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and benchmarks with.
# Idempotent: packages already present are left alone; apt runs only when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libgl-dev
  libqt6sql6-psql libpq-dev postgresql util-linux mount
  libcups2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core fontconfig
  fonts-wqy-microhei fonts-lohit-deva fonts-symbola
  poppler-utils python3 pkg-config binutils zbar-tools
  libreoffice-writer-nogui unrtf
  cups-daemon cups-client printer-driver-cups-pdf cups-filters openprinting-ppds
  xvfb libqt6gui6 qt6-qpa-plugins xdotool x11-apps x11-utils libxcb1-dev openbox
  libqt6svg6 zlib1g-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

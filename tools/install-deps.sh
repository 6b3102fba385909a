#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the app need (with --tidy, also
# clang-tidy for ./frettle tidy).
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  libsdl2-dev libsdl2-mixer-dev
  libcairo2-dev libpango1.0-dev librsvg2-dev
  fonts-roboto fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji fontconfig tzdata
  libsqlite3-dev libsodium-dev nlohmann-json3-dev rapidjson-dev uuid-dev
  libspdlog-dev libfmt-dev libcli11-dev libnotify-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth dbus-daemon systemd libx11-dev libxtst-dev
  desktop-file-utils appstream dpkg-dev file
  python3  # its csv module reads the CSV export back in the tests
  # Screen readers: ATK's headers for the build, the AT-SPI bridge and registry the app loads
  # when a session wants them, and pyatspi (for /usr/bin/python3) that the bridge tests drive.
  libatk1.0-dev libatk-bridge2.0-dev at-spi2-core python3-pyatspi
  libglib2.0-dev libglib2.0-bin  # GSettings for the desktop's animation switch; the tests compile a schema
)

# --tidy: also what ./frettle tidy needs.
if [ "${1:-}" = "--tidy" ]; then PACKAGES+=(clang-tidy); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

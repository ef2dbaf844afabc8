# Shared by run-demo.sh and run-tests.sh: install what is missing, then build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev libtiff-dev libpng-dev nettle-dev fonts-dejavu-core
          xvfb xdotool xclip x11-apps imagemagick netpbm hyperfine x11-utils openbox
          desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin man-db dpkg-dev
          libtiff-tools parallel libxcb1-dev)
# The start-up benchmark's timer (bench/startup: Xlib, MIT-SHM, DAMAGE).
PACKAGES+=(libx11-dev libxext-dev libxdamage-dev)
# The package test: Debian's package checks, and the tumbler thumbnail
# service over a session bus of its own.
PACKAGES+=(lintian tumbler dbus-daemon dbus-bin)
# The cluster recipes: a one-node Slurm with munge, the reports merged with
# jq, the Kubernetes manifest read as YAML, the checks in Python.
PACKAGES+=(slurmctld slurmd slurm-client munge jq yq python3)
# The formatting check of every tracked C++ file.
PACKAGES+=(clang-format git)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]
build() {
    local dir=$1; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

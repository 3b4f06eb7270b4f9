# Shared by run.sh and test.sh: installs the Debian packages the build needs and builds the project.
# shellcheck shell=bash

CODICARTA_PACKAGES=(
    build-essential cmake pkg-config
    qt6-base-dev libqt6svg6-dev
    libqscintilla2-qt6-dev libsqlite3-dev libx11-dev libsodium-dev
    fonts-liberation2 fonts-wqy-microhei
    desktop-file-utils appstream
    mdbtools-dev mdbtools
    clang llvm libclang-rt-dev
)

install_missing_packages() {
    local missing=()
    local p
    for p in "${CODICARTA_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_project() {
    local build_dir="$1"
    shift
    cmake -S "$ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$build_dir" -j "$(nproc)"
}

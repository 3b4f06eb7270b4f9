# Shared by run.sh and test.sh: installs the Debian packages the build needs and builds the project.
# shellcheck shell=bash

# Real package names only: dpkg knows no virtual package as installed, so one listed here would be
# installed again at every start.
CODICARTA_PACKAGES=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-svg-dev qt6-translations-l10n
    libqscintilla2-qt6-dev libsqlite3-dev libx11-dev libsodium-dev
    fonts-liberation2 fonts-wqy-microhei
    desktop-file-utils appstream lintian
    mdbtools-dev mdbtools
    clang llvm libclang-rt-dev
)

# The programs and what they start at run time; ./run.sh builds these alone.
CODICARTA_PROGRAM_TARGETS=(codicarta importer codicarta-jetreader codicarta_data)

# Prints the listed packages (and those given) that dpkg does not report installed.
missing_packages() {
    local p
    for p in "${CODICARTA_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -qx 'install ok installed' || echo "$p"
    done
}

install_missing_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Fails when a listed package is still not installed after the install step: a name that is not a real
# package (a virtual one, a typo) would otherwise send every start to apt-get again.
check_packages_installed() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Not installed after the install step (not a real package name?): ${missing[*]}" >&2
    return 1
}

# build_project BUILD_DIR [TARGET...]: configures and builds the given targets, or everything.
build_project() {
    local build_dir="$1"
    shift
    cmake -S "$ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
}

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One driver for developers, the README and CI.
#   ./dev.sh start [ARGS...]  build (release) and run korv32 with ARGS
#   ./dev.sh test             build with ASan+UBSan and run every test
#   ./dev.sh ci               what CI runs: test, then build without Qt and with clang
#   ./dev.sh build [PRESET]   configure and build (dev, release, asan, noqt, clang)
#   ./dev.sh bench [ARGS]     build release, run the peer benchmarks and the targets (ARGS: bench/targets.sh)
#   ./dev.sh fuzz [SECONDS]   build the fuzzers and run each for SECONDS (default 60)
#   ./dev.sh screenshots      run the desktop program under Xvfb and save screenshots
#   ./dev.sh package          build the Debian packages (build/package/*.deb), check them with
#                             lintian, and build again elsewhere to check they are reproducible
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PKGS=(cmake ninja-build g++ libgtest-dev qt6-base-dev qt6-svg-dev gettext qt6-l10n-tools libcurl4-openssl-dev)
TEST_PKGS=(mpack uudeview sharutils macutils tnef ytnef-tools libconvert-binhex-perl libconvert-ascii85-perl python3 perl
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl xvfb mandoc man-db file qt6-translations-l10n clang-format
  locales libc-l10n dovecot-imapd openssl)
BENCH_PKGS=(libbenchmark-dev hyperfine coreutils sharutils mpack uudeview macutils time ripgrep)
CI_PKGS=(clang)
FUZZ_PKGS=(clang libclang-rt-14-dev)
SHOT_PKGS=(xvfb xauth imagemagick x11-apps)
PACKAGE_PKGS=(dpkg-dev file lintian)

need() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "dev.sh: installing ${missing[*]}" >&2
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null; then
      apt-get update -q >/dev/null
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null
    fi
  else
    echo "dev.sh: please install these Debian packages first: ${missing[*]}" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# The German locale the translation tests run under (they skip without it).
need_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && return 0
  if [ "$(id -u)" = 0 ] && [ -f /etc/locale.gen ]; then
    echo "dev.sh: generating the de_DE.UTF-8 locale" >&2
    sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen >/dev/null
  else
    echo "dev.sh: the de_DE.UTF-8 locale is missing; the translation tests will skip" >&2
  fi
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}

# Every test, on the sanitizer build.
test_suite() {
  build asan
  export QT_QPA_PLATFORM=offscreen
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The tests read the programs' English texts: a developer's own language
  # (LANG=de_DE.UTF-8, say) must not change them. The language tests set
  # their own.
  export LC_ALL=C.UTF-8 LANGUAGE=
  ctest --preset asan -j "$(nproc)"
}

# Builds the Debian packages from the sources in $1 into $1/build/package and
# prints their names. The distribution's optimisation and hardening flags, as
# its own packages get; no build path reaches the binaries.
package_in() {
  local src
  src=$(cd "$1" && pwd)
  (
    cd "$src"
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    # rcc stores a time with every resource; one fixed time keeps a tree
    # built for an earlier commit equal to a fresh one.
    export QT_RCC_SOURCE_DATE_OVERRIDE=1
    local map="-ffile-prefix-map=$src=."
    cmake --preset package >/dev/null \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $map" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
      -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
    cmake --build --preset package -j "${JOBS:-$(nproc)}" >&2
    rm -f build/package/korvane32*.deb
    (cd build/package && cpack -G DEB >/dev/null)
    ls "$src"/build/package/korvane32*.deb
  )
}

cmd=${1:-start}
shift || true
case "$cmd" in
  start)
    need "${BUILD_PKGS[@]}"
    build release >&2
    exec build/release/korv32 "$@"
    ;;
  test)
    need "${BUILD_PKGS[@]}" "${TEST_PKGS[@]}"
    need_locale
    test_suite
    ;;
  ci)
    # The suite runs once, under the sanitizers; the other configurations are
    # only built (warnings are errors in each): the terminal front end alone,
    # as where Qt is missing, and everything with clang.
    need "${BUILD_PKGS[@]}" "${TEST_PKGS[@]}" "${CI_PKGS[@]}"
    need_locale
    test_suite
    build noqt
    build clang
    ;;
  build)
    need "${BUILD_PKGS[@]}"
    build "${1:-dev}"
    ;;
  bench)
    need "${BUILD_PKGS[@]}" "${BENCH_PKGS[@]}"
    build release
    bench/run_benchmarks.sh
    exec bench/targets.sh "$@"
    ;;
  fuzz)
    need "${BUILD_PKGS[@]}" "${FUZZ_PKGS[@]}"
    exec fuzz/run_fuzzers.sh "$@"
    ;;
  screenshots)
    # The screenshot driver is built with the tests, which the release tree leaves out.
    need "${BUILD_PKGS[@]}" "${SHOT_PKGS[@]}"
    build dev
    KORV_BUILD_DIR=build/dev exec scripts/screenshots.sh "$@"
    ;;
  package)
    need "${BUILD_PKGS[@]}" "${PACKAGE_PKGS[@]}"
    # File times in the packages are the last commit's, so that one commit
    # always gives the same bytes.
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
    export SOURCE_DATE_EPOCH
    check_repro=1
    [ "${KORV_SKIP_REPRO:-0}" != 1 ] || check_repro=0
    if [ $check_repro = 1 ]; then
      # The same sources, copied before the first build, built in another
      # directory must give the same bytes.
      other=$(mktemp -d "${TMPDIR:-/tmp}/korv_repro_XXXXXX")
      trap 'rm -rf "$other"' EXIT
      # Tracked files as they are in the worktree (none deleted), and new ones.
      git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar -c --null -T - | tar -x -C "$other"
    fi
    debs=$(package_in .)
    # lintian's exit status counts errors only: warnings fail the build too.
    # shellcheck disable=SC2086
    report=$(lintian --fail-on error,warning --tag-display-limit 0 $debs) || {
      echo "$report" >&2
      exit 1
    }
    [ -z "$report" ] || echo "$report" >&2
    if [ $check_repro = 1 ]; then
      package_in "$other" >/dev/null
      for deb in $debs; do
        twin="$other/build/package/$(basename "$deb")"
        if ! cmp -s "$deb" "$twin"; then
          echo "dev.sh: $(basename "$deb") differs when built in $other:" >&2
          sha256sum "$deb" "$twin" >&2
          exit 1
        fi
      done
      echo "dev.sh: reproducible: two builds in different directories give the same packages" >&2
      # shellcheck disable=SC2086
      sha256sum $debs >&2
    fi
    echo "$debs"
    ;;
  *)
    sed -n '2,12p' "$0" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Set up a fresh Debian 12 machine (as root) and build the project.
#   scripts/setup.sh example   install, release build, run the example clients
#   scripts/setup.sh test      install, dev build (sanitizers), run every test,
#                              then the same tests in the release build and
#                              in the clang build (dev, built by clang)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build binutils python3 pkg-config
  # the clang and fuzz presets
  clang libclang-rt-14-dev
  libgtest-dev googletest libbenchmark-dev
  # independent oracles and peers for tests and benchmarks
  libsisl-dev libgsl-dev libeigen3-dev liblapack-dev
  # OpenCASCADE: closed-form line/plane, line/sphere and circle/circle oracles (tests only)
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  gdal-bin python3-gdal python3-ezdxf
  # a comma-decimal locale for the locale-independence tests
  locales
  # the registry store of the Win32 layer, and the sqlite3 program its tests read it with
  libsqlite3-dev sqlite3
  # the pictures of the window layer
  libpng-dev
  # text of the window layer: FreeType and the DejaVu faces it draws
  libfreetype-dev fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node for the independent DWG reader, which the tests install from npm into
# the build tree; a machine whose Node already brings npm keeps its own.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
case "${1:-}" in
  example)
    cmake --preset release
    cmake --build --preset release -j "$jobs"
    # Every example client of examples/, in turn.
    while read -r example; do
      echo "== ${example##*/}"
      "$example"
    done <build/release/examples/examples.txt
    ;;
  test)
    # The locale tests skip themselves when these locales cannot be made
    # (de_DE: a comma decimal; en_US: the platform layer's user locale).
    for loc in de_DE en_US; do
      if command -v locale-gen >/dev/null && ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8$"; then
        sed -i "s/^# *$loc.UTF-8 UTF-8/$loc.UTF-8 UTF-8/" /etc/locale.gen 2>/dev/null || true
        { grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" >>/etc/locale.gen; } 2>/dev/null || true
        locale-gen >/dev/null 2>&1 || true
      fi
    done
    cmake --preset dev
    cmake --build --preset dev -j "$jobs"
    ctest --preset dev -j "$jobs"
    # Paths that the sanitizers change (their allocator always moves a
    # reallocated block) run in the optimised build; benchmarks are built only.
    cmake --preset release -DSORRELIN_TESTS=ON
    cmake --build --preset release -j "$jobs"
    ctest --preset release -j "$jobs"
    # The checked build again by clang, whose warnings and sanitizers catch
    # what g++'s let pass.
    cmake --preset clang
    cmake --build --preset clang -j "$jobs"
    ctest --preset clang -j "$jobs"
    ;;
  *)
    echo "usage: $0 example|test" >&2
    exit 2
    ;;
esac

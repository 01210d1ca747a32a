#!/usr/bin/env bash
# Installs the libraries into a prefix and uses them from there only.
#   install_and_use.sh install                        build (unless given a tree), install, check the files
#   install_and_use.sh use                            build and run clients against the prefix
#   install_and_use.sh header <package> C11|CXX <h>   compile one installed header on its own
# The CTest entries of this folder set the SORRELIN_* variables, CC and CXX.
set -euo pipefail

work=$SORRELIN_WORK
prefix=$work/prefix
libdir=$prefix/$SORRELIN_LIBDIR
here=$(cd "$(dirname "$0")" && pwd)
packages=$(cut -d' ' -f1 "$work/packages.txt" | tr '\n' ' ')
export PKG_CONFIG_LIBDIR=$libdir/pkgconfig  # our modules, and no others

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

install() {
  local tree=${SORRELIN_BUILD_TREE:-}
  if [ -z "$tree" ]; then
    tree=$work/release
    (cd "$SORRELIN_SOURCE" && cmake --preset release -B "$tree" -DSORRELIN_BENCH=OFF \
      -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
      -DCMAKE_INSTALL_LIBDIR="$SORRELIN_LIBDIR" -DCMAKE_INSTALL_INCLUDEDIR="$SORRELIN_INCLUDEDIR") >/dev/null
    cmake --build "$tree" -j 4
  fi
  rm -rf "$prefix"
  cmake --install "$tree" --prefix "$prefix" >/dev/null

  # Exactly the libraries, the public headers and the package files.
  local pkg headers real soname link major=${SORRELIN_VERSION%%.*}
  while read -r pkg headers real soname link; do
    (cd "$headers" && find . -type f \( -name '*.h' -o -name '*.hpp' \)) |
      sed "s|^\./|$SORRELIN_INCLUDEDIR/$pkg/|"
    echo "$SORRELIN_LIBDIR/pkgconfig/$pkg.pc"
    for f in Config ConfigVersion Targets; do echo "$SORRELIN_LIBDIR/cmake/$pkg/$pkg$f.cmake"; done
    if [ -n "$real" ]; then
      echo "$SORRELIN_LIBDIR/cmake/$pkg/${pkg}Targets-CONFIG.cmake"
      printf '%s\n' "$SORRELIN_LIBDIR/$real" "$SORRELIN_LIBDIR/$soname" "$SORRELIN_LIBDIR/$link"
    fi
  done <"$work/packages.txt" | cat - "$work/programs.txt" | sort >"$work/expected-files.txt"
  (cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||; s|Targets-[a-z]*\.cmake$|Targets-CONFIG.cmake|' |
    sort >"$work/installed-files.txt"
  diff -u "$work/expected-files.txt" "$work/installed-files.txt" ||
    fail "the installed files (+) differ from the libraries, public headers, package files and programs (-)"

  while read -r pkg headers real soname link; do
    [ -n "$real" ] || continue
    [[ $real = "$link.$SORRELIN_VERSION" && $soname = "$link.$major" ]] ||
      fail "$pkg: $real, $soname: not versioned $SORRELIN_VERSION, SONAME major $major"
    [[ $(readlink "$libdir/$link") = "$soname" && $(readlink "$libdir/$soname") = "$real" ]] ||
      fail "$pkg: $link -> $soname -> $real is not the chain of links"
    readelf -d "$libdir/$real" | grep -qF "Library soname: [$soname]" || fail "$pkg: SONAME of $real is not $soname"
  done <"$work/packages.txt"
}

# Fails when a client build refers to a source folder of our libraries.
expect_no_tree_paths() {
  local build=$1 pkg headers rest
  while read -r pkg headers rest; do
    ! grep -rqF "$headers" "$build/build.ninja" "$build/CMakeCache.txt" || fail "$build refers to $headers"
  done <"$work/packages.txt"
}

use() {
  local clients=$work/clients
  rm -rf "$clients"
  mkdir -p "$clients/c"
  local configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX")

  # The example client, copied out of the tree, through find_package.
  cp -r "$SORRELIN_SOURCE/examples" "$clients/example"
  cmake -S "$clients/example" -B "$clients/example-build" "${configure[@]}" >/dev/null
  cmake --build "$clients/example-build"
  expect_no_tree_paths "$clients/example-build"
  "$clients/example-build/splinemath_example" >"$clients/example.out" || fail "the example client failed"
  grep -q "joined line and arc" "$clients/example.out" || fail "the example client printed no joined curve"

  # A C program with every package, through find_package and through pkg-config.
  cp "$here/c_client.c" "$clients/c/"
  cat >"$clients/c/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(c_client LANGUAGES C)
set(CMAKE_C_STANDARD 11)
add_executable(c_client c_client.c)
foreach(pkg IN ITEMS $packages)
  find_package(\${pkg} $SORRELIN_VERSION EXACT CONFIG REQUIRED)
  if(NOT \${pkg}_DIR STREQUAL "$libdir/cmake/\${pkg}")
    message(FATAL_ERROR "\${pkg} found in \${\${pkg}_DIR}")
  endif()
  target_link_libraries(c_client PRIVATE \${pkg}::\${pkg})
endforeach()
CMAKE
  cmake -S "$clients/c" -B "$clients/c-build" "${configure[@]}" >/dev/null
  cmake --build "$clients/c-build"
  expect_no_tree_paths "$clients/c-build"
  "$clients/c-build/c_client" || fail "the C client built with find_package failed"

  # shellcheck disable=SC2046,SC2086  # the flags are words
  "$CC" -std=c11 -Wall -Wextra -Werror "$clients/c/c_client.c" -o "$clients/c_client_pkgconfig" \
    $(pkg-config --cflags --libs $packages)
  LD_LIBRARY_PATH=$libdir "$clients/c_client_pkgconfig" || fail "the C client built with pkg-config failed"
}

header() {
  local pkg=$1 language=$2 header=$3 compiler
  case $language in
    C11) compiler=("$CC" -x c -std=c11) ;;
    CXX) compiler=("$CXX" -x c++ -std=c++20) ;;
    *) fail "unknown language $language" ;;
  esac
  # shellcheck disable=SC2046  # the flags are words
  printf '#include <%s>\n' "$header" |
    "${compiler[@]}" -fsyntax-only -Wall -Wextra -Werror $(pkg-config --cflags "$pkg") -
}

"$@"

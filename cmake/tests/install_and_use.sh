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
  mkdir -p "$clients"
  local configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX")

  # The stand-alone client and the examples it builds, copied out of the tree.
  cp -r "$SORRELIN_SOURCE/examples" "$clients/examples"
  local build=$clients/standalone
  cmake -S "$clients/examples/standalone" -B "$build" "${configure[@]}" >/dev/null
  cmake --build "$build"
  expect_no_tree_paths "$build"

  # Every library of the prefix, found there through its package and linked.
  local pkg headers real soname link linked
  linked=$(ninja -C "$build" -t commands every_library | tail -n 1)
  while read -r pkg headers real soname link; do
    grep -qxF "${pkg}_DIR:PATH=$libdir/cmake/$pkg" "$build/CMakeCache.txt" ||
      fail "the stand-alone client did not find $pkg in $libdir/cmake"
    [ -z "$real" ] || [[ $linked == *"$libdir/$real"* ]] || fail "every_library does not link $libdir/$real"
  done <"$work/packages.txt"
  "$build/every_library" || fail "every_library failed"
  "$build/c_client" || fail "the C client built through pkg-config by CMake failed"

  # The examples as built against the prefix, their output checked as the
  # tree's tests check it; keysmith comes from the prefix.
  local area tests=$SORRELIN_SOURCE/examples/tests
  for area in splinemath dgnxfer cadxfer registry; do
    PATH=$prefix/bin:$PATH cmake -DPROGRAM="$build/${area}_example" -DEXPECTED="$tests/$area.expected" \
      -P "$tests/check_output.cmake" || fail "the $area example built against the prefix failed"
  done

  # The C file once more with the compiler alone, through every module.
  # shellcheck disable=SC2046,SC2086  # the flags are words
  "$CC" -std=c11 -Wall -Wextra -Werror "$clients/examples/standalone/c_client.c" -o "$clients/c_client_pkgconfig" \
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

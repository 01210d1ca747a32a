# Shared helpers for the deliverables.

# sorrelin_export_map(<target> <file>): restrict the dynamic symbol table of a
# shared library to the patterns of a linker version script, so that template
# instantiations of the standard library never leak into the interface.
function(sorrelin_export_map target map)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
endfunction()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# sorrelin_install_library(<target> [NAME <package>] [HEADERS <dir>]
#                          [EXPORT_MACRO <macro>] [CXX_INTERFACE])
# Installs a shared (or header-only INTERFACE) library as a C library is on
# Linux: lib<name>.so.<version> with the SONAME lib<name>.so.<major> (one
# version for every library, set by the top-level project()), the public
# headers, a CMake package (find_package(<package> CONFIG) gives
# <package>::<package>, also defined in the tree as an alias) and a
# pkg-config module <package>.
#   NAME          package, pkg-config module and header folder (default: <target>)
#   HEADERS       public header folder (default: include/); its contents go to
#                 include/<package>/, which clients put on their include path,
#                 so they include the headers exactly as the tree does
#   EXPORT_MACRO  macro that marks exported declarations (default: <PACKAGE>_API)
#   CXX_INTERFACE the headers are C++ only: no C11 header check, and no check
#                 of the exported names (they are mangled)
# Libraries of ours that <target> links become dependencies of its package
# (find_dependency) and of its pkg-config module (Requires). Tests check
# every public header on its own and the installed interface. Typical use:
#   sorrelin_install_library(lettering)
function(sorrelin_install_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CXX_INTERFACE" "NAME;HEADERS;EXPORT_MACRO" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "sorrelin_install_library: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(name ${target})
  if(arg_NAME)
    set(name ${arg_NAME})
  endif()
  set(headers ${CMAKE_CURRENT_SOURCE_DIR}/include)
  if(arg_HEADERS)
    get_filename_component(headers "${arg_HEADERS}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  string(TOUPPER "${name}_API" macro)
  if(arg_EXPORT_MACRO)
    set(macro ${arg_EXPORT_MACRO})
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(SHARED|INTERFACE)_LIBRARY$")
    message(FATAL_ERROR "sorrelin_install_library: ${target} is a ${type}, not a shared or interface library")
  endif()
  if(NOT IS_DIRECTORY ${headers})
    message(FATAL_ERROR "sorrelin_install_library: ${target} has no header folder ${headers}")
  endif()

  # Paths into our tree serve the build only; an installed client gets
  # include/<package>.
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(interface_dirs "$<BUILD_INTERFACE:${headers}>")
  foreach(dir IN LISTS dirs)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" NORMALIZE in_source)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${dir}" NORMALIZE in_build)
    if(dir STREQUAL headers OR NOT dir)
      continue()
    elseif(in_source OR in_build)
      list(APPEND interface_dirs "$<BUILD_INTERFACE:${dir}>")
    else()
      list(APPEND interface_dirs "${dir}")
    endif()
  endforeach()
  list(APPEND interface_dirs "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${name}>")
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${interface_dirs})
  if(type STREQUAL "SHARED_LIBRARY")
    target_include_directories(${target} PRIVATE ${headers})
  endif()

  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} SORRELIN_PACKAGE ${name})
  if(type STREQUAL "SHARED_LIBRARY")
    # $ORIGIN: a library finds the others of its install beside it.
    set_target_properties(${target} PROPERTIES
      VERSION ${CMAKE_PROJECT_VERSION} SOVERSION ${CMAKE_PROJECT_VERSION_MAJOR}
      INSTALL_RPATH "$ORIGIN")
  endif()
  add_library(${name}::${name} ALIAS ${target})

  set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
  install(TARGETS ${target} EXPORT ${name}Targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${headers}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${name}
    FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")
  install(EXPORT ${name}Targets NAMESPACE ${name}:: DESTINATION ${cmake_dir})
  set(out ${CMAKE_BINARY_DIR}/sorrelin-packages/${name})
  write_basic_package_version_file(${out}/${name}ConfigVersion.cmake
    VERSION ${CMAKE_PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${out}/${name}Config.cmake ${out}/${name}ConfigVersion.cmake DESTINATION ${cmake_dir})
  install(FILES ${out}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

  # Read by the install tests.
  set_property(GLOBAL APPEND PROPERTY SORRELIN_PACKAGES ${name})
  set_property(GLOBAL PROPERTY SORRELIN_PACKAGE_${name}_TARGET ${target})
  set_property(GLOBAL PROPERTY SORRELIN_PACKAGE_${name}_HEADERS ${headers})
  set_property(GLOBAL PROPERTY SORRELIN_PACKAGE_${name}_MACRO ${macro})
  set_property(GLOBAL PROPERTY SORRELIN_PACKAGE_${name}_CXX_INTERFACE ${arg_CXX_INTERFACE})

  # The dependencies are known once every library is defined.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _sorrelin_write_package [[${target}]])")
endfunction()

# Writes the package configuration and the pkg-config module of <target>.
function(_sorrelin_write_package target)
  get_target_property(name ${target} SORRELIN_PACKAGE)
  get_target_property(type ${target} TYPE)
  get_target_property(public ${target} INTERFACE_LINK_LIBRARIES)
  set(private)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(private ${target} LINK_LIBRARIES)
  endif()
  set(requires)
  set(requires_private)
  set(find_dependencies)
  foreach(kind public private)
    foreach(lib IN LISTS ${kind})
      if(NOT TARGET "${lib}")
        continue()
      endif()
      get_target_property(dep ${lib} SORRELIN_PACKAGE)
      if(NOT dep OR dep IN_LIST find_dependencies)
        continue()
      endif()
      list(APPEND find_dependencies ${dep})
      if(kind STREQUAL "public")
        list(APPEND requires "${dep} >= ${CMAKE_PROJECT_VERSION}")
      else()
        list(APPEND requires_private "${dep} >= ${CMAKE_PROJECT_VERSION}")
      endif()
    endforeach()
  endforeach()

  set(out ${CMAKE_BINARY_DIR}/sorrelin-packages/${name})
  set(config "include(CMakeFindDependencyMacro)\n")
  foreach(dep IN LISTS find_dependencies)
    string(APPEND config "find_dependency(${dep} ${CMAKE_PROJECT_VERSION} CONFIG)\n")
  endforeach()
  string(APPEND config "include(\"\${CMAKE_CURRENT_LIST_DIR}/${name}Targets.cmake\")\n")
  file(WRITE ${out}/${name}Config.cmake "${config}")

  # Relative to the module's own folder, so that the prefix can move.
  file(RELATIVE_PATH up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(fields "")
  if(requires)
    list(JOIN requires ", " requires)
    string(APPEND fields "Requires: ${requires}\n")
  endif()
  if(requires_private)
    list(JOIN requires_private ", " requires_private)
    string(APPEND fields "Requires.private: ${requires_private}\n")
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    string(APPEND fields "Libs: -L\${libdir} -l$<TARGET_FILE_BASE_NAME:${target}>\n")
  endif()
  file(GENERATE OUTPUT ${out}/${name}.pc CONTENT
"prefix=\${pcfiledir}/${up}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: ${name}
Description: The Sorrelin ${name} library
Version: ${CMAKE_PROJECT_VERSION}
${fields}Cflags: -I\${includedir}/${name}
")
endfunction()

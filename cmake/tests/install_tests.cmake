# The libraries as an installed client sees them, included at the end of the
# top-level CMakeLists. Install.ReleaseIntoPrefix installs a build without
# sanitizers (the current tree when it has none, otherwise a release tree of
# its own) into a prefix in the build tree; the other tests use that prefix
# only.
get_property(packages GLOBAL PROPERTY SORRELIN_PACKAGES)
set(work ${CMAKE_BINARY_DIR}/install-test)
set(prefix ${work}/prefix)
set(script ${CMAKE_CURRENT_LIST_DIR}/install_and_use.sh)

# One line a package for the script: name, headers, and the library's real
# file, SONAME and development link (none for a header-only library).
set(manifest "")
set(header_tests "")
set(interfaces "")
foreach(pkg IN LISTS packages)
  get_property(target GLOBAL PROPERTY SORRELIN_PACKAGE_${pkg}_TARGET)
  get_property(headers GLOBAL PROPERTY SORRELIN_PACKAGE_${pkg}_HEADERS)
  get_property(macro GLOBAL PROPERTY SORRELIN_PACKAGE_${pkg}_MACRO)
  get_property(cxx_only GLOBAL PROPERTY SORRELIN_PACKAGE_${pkg}_CXX_INTERFACE)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    string(APPEND manifest "${pkg} ${headers} $<TARGET_FILE_NAME:${target}> "
      "$<TARGET_SONAME_FILE_NAME:${target}> $<TARGET_LINKER_FILE_NAME:${target}>\n")
    if(NOT cxx_only)
      string(APPEND interfaces "{\"${pkg}\", \"${prefix}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_SONAME_FILE_NAME:${target}>\", "
        "\"${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/${pkg}\", \"${macro}\"},\n")
    endif()
  else()
    string(APPEND manifest "${pkg} ${headers}\n")
  endif()

  # Each public header on its own, included as a client includes it.
  set(languages CXX)
  if(NOT cxx_only)
    list(PREPEND languages C11)
  endif()
  file(GLOB_RECURSE public_headers CONFIGURE_DEPENDS RELATIVE ${headers} ${headers}/*.h ${headers}/*.hpp)
  foreach(header IN LISTS public_headers)
    foreach(language IN LISTS languages)
      add_test(NAME HeaderCompilesAlone.${language}.${pkg}.${header}
        COMMAND bash ${script} header ${pkg} ${language} ${header})
      list(APPEND header_tests HeaderCompilesAlone.${language}.${pkg}.${header})
    endforeach()
  endforeach()
endforeach()
file(GENERATE OUTPUT ${work}/packages.txt CONTENT "${manifest}")
# Programs and data files, one installed file a line.
get_property(programs GLOBAL PROPERTY SORRELIN_PROGRAMS)
set(program_files "")
foreach(program IN LISTS programs)
  string(APPEND program_files "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\n")
endforeach()
# Data files installed beside the libraries (resource libraries).
get_property(data_files GLOBAL PROPERTY SORRELIN_DATA_FILES)
foreach(data IN LISTS data_files)
  string(APPEND program_files "${data}\n")
endforeach()
file(GENERATE OUTPUT ${work}/programs.txt CONTENT "${program_files}")

set(build_tree "")
if(NOT SORRELIN_SANITIZE)
  set(build_tree ${CMAKE_BINARY_DIR})
endif()
add_test(NAME Install.ReleaseIntoPrefix COMMAND bash ${script} install)
set_tests_properties(Install.ReleaseIntoPrefix PROPERTIES FIXTURES_SETUP sorrelin_installed PROCESSORS 4)
add_test(NAME Install.ClientsBuildAgainstPackages COMMAND bash ${script} use)
set_tests_properties(Install.ClientsBuildAgainstPackages PROPERTIES FIXTURES_REQUIRED sorrelin_installed)
if(header_tests)
  set_tests_properties(${header_tests} PROPERTIES FIXTURES_REQUIRED sorrelin_installed)
endif()
set_property(TEST Install.ReleaseIntoPrefix Install.ClientsBuildAgainstPackages
  ${header_tests} PROPERTY ENVIRONMENT
  SORRELIN_SOURCE=${CMAKE_SOURCE_DIR} SORRELIN_BUILD_TREE=${build_tree} SORRELIN_WORK=${work}
  SORRELIN_LIBDIR=${CMAKE_INSTALL_LIBDIR} SORRELIN_INCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
  SORRELIN_VERSION=${CMAKE_PROJECT_VERSION} CC=${CMAKE_C_COMPILER} CXX=${CMAKE_CXX_COMPILER})

if(interfaces)
  file(GENERATE OUTPUT ${work}/installed_libraries.inc CONTENT "${interfaces}")
  add_executable(installed_interface_tests ${CMAKE_CURRENT_LIST_DIR}/installed_interface_test.cpp)
  target_link_libraries(installed_interface_tests PRIVATE GTest::gtest GTest::gtest_main)
  target_include_directories(installed_interface_tests PRIVATE ${work} ${CMAKE_SOURCE_DIR}/testsupport)
  gtest_discover_tests(installed_interface_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES FIXTURES_REQUIRED sorrelin_installed)
endif()

# Fuzz targets of the readers of outside bytes (see fuzz/CMakeLists.txt).
#
# sorrelin_fuzz_target(<name> <source>... LINK <library>...
#                      SEEDS <command>... [FINDINGS <command>...])
#
# Example: sorrelin_fuzz_target(dxf_read dxf_read.cpp LINK cadxfer SEEDS dxf_seeds)
#
# <source>s define LLVMFuzzerTestOneInput (helpers: fuzz/fuzz_input.h). SEEDS (and FINDINGS, past faults
# kept as a regression corpus) is a command that writes its files into the
# directory appended as its last argument; it runs at build time. With
# SORRELIN_FUZZ the target becomes the libFuzzer binary fuzz_<name>; with
# SORRELIN_TESTS it is linked to a replay main as fuzz_<name>_replay and the
# test Fuzz.<name>Corpus runs every seed and finding through it once.
get_filename_component(SORRELIN_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR}/../fuzz ABSOLUTE)
set(SORRELIN_FUZZ_REPLAY_MAIN ${SORRELIN_FUZZ_DIR}/replay_main.cpp)

# Fills <dir> afresh by running <command> <dir> at build time; <dir>.stamp
# marks it done.
function(sorrelin_fuzz_corpus dir what)
  set(deps)
  foreach(word IN LISTS ARGN)
    if(TARGET ${word} OR (IS_ABSOLUTE "${word}" AND EXISTS "${word}"))
      list(APPEND deps ${word})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${dir}.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${ARGN} ${dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${dir}.stamp
    DEPENDS ${deps}
    COMMENT "Writing the ${what}" VERBATIM)
endfunction()

function(sorrelin_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 FZ "" "" "LINK;SEEDS;FINDINGS")
  if(NOT FZ_UNPARSED_ARGUMENTS OR NOT FZ_SEEDS)
    message(FATAL_ERROR "sorrelin_fuzz_target(${name}): sources and SEEDS are required")
  endif()
  if(NOT SORRELIN_FUZZ AND NOT SORRELIN_TESTS)
    return()
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  sorrelin_fuzz_corpus(${corpus}/seeds "seed corpus of ${name}" ${FZ_SEEDS})
  set(dirs ${corpus}/seeds)
  set(stamps ${corpus}/seeds.stamp)
  if(FZ_FINDINGS)
    sorrelin_fuzz_corpus(${corpus}/findings "past findings of ${name}" ${FZ_FINDINGS})
    list(APPEND dirs ${corpus}/findings)
    list(APPEND stamps ${corpus}/findings.stamp)
  endif()
  add_custom_target(fuzz_${name}_corpus ALL DEPENDS ${stamps})

  if(SORRELIN_FUZZ)
    add_executable(fuzz_${name} ${FZ_UNPARSED_ARGUMENTS})
    target_link_libraries(fuzz_${name} PRIVATE ${FZ_LINK})
    target_include_directories(fuzz_${name} PRIVATE ${SORRELIN_FUZZ_DIR})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_${name} fuzz_${name}_corpus)
  endif()
  if(SORRELIN_TESTS)
    add_executable(fuzz_${name}_replay ${FZ_UNPARSED_ARGUMENTS} ${SORRELIN_FUZZ_REPLAY_MAIN})
    target_link_libraries(fuzz_${name}_replay PRIVATE ${FZ_LINK})
    target_include_directories(fuzz_${name}_replay PRIVATE ${SORRELIN_FUZZ_DIR})
    add_dependencies(fuzz_${name}_replay fuzz_${name}_corpus)
    add_test(NAME Fuzz.${name}Corpus COMMAND fuzz_${name}_replay ${dirs})
  endif()
endfunction()

# Helpers that keep the root CMakeLists.txt a plain list of targets.

# Sources of one or more folders under the repository root, found again at build time so that
# a file added by anyone shows up without re-running CMake by hand.
function(dominoes_glob out)
  set(patterns)
  foreach(dir IN LISTS ARGN)
    list(APPEND patterns "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
  endforeach()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${patterns})
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Where tests, tools and benchmarks find the assets, the built game and the font.
function(dominoes_locate target)
  target_compile_definitions(${target} PRIVATE
    DOMINOES_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    DOMINOES_BINARY_DIR="${PROJECT_BINARY_DIR}"
    DOMINOES_FONT_DIR="${DOMINOES_UI_FONT_DIR}"
    DOMINOES_PYTHON="${DOMINOES_PYTHON}"
    DOMINOES_FONT_SOURCES="${DOMINOES_FONT_REGULAR} ${DOMINOES_FONT_BOLD} ${DOMINOES_FONT_FALLBACK}")
endfunction()

# One GoogleTest executable for every .cpp under tests/<dir>; nothing when there are none.
# Libraries after <dir> are linked besides dominoes_core; TIMEOUT <seconds> gives each of its
# tests longer than the presets' default.
function(dominoes_add_test_suite name dir)
  cmake_parse_arguments(PARSE_ARGV 2 SUITE "" "TIMEOUT" "")
  dominoes_glob(sources ${dir})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE dominoes_core ${SUITE_UNPARSED_ARGUMENTS}
                        GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  dominoes_locate(${name})
  # Tests may drive the game executable and the helper tools, so building a suite builds them.
  foreach(dep IN LISTS DOMINOES_TEST_DEPENDENCIES)
    add_dependencies(${name} ${dep})
  endforeach()
  get_filename_component(label "${dir}" NAME)
  set(timeout)
  if(SUITE_TIMEOUT)
    set(timeout TIMEOUT ${SUITE_TIMEOUT})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    PROPERTIES LABELS "${label}" ${timeout})
endfunction()

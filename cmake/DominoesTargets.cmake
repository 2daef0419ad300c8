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

# Gives a target an include folder of its own under the build folder that holds only the
# given source folders, each under its own name, so that "game/game.h" resolves for the
# libraries that link the game and fails to compile everywhere else. PUBLIC, so the
# libraries that link this one see these folders too.
function(dominoes_include_only target name)
  set(dir "${PROJECT_BINARY_DIR}/include/${name}")
  file(MAKE_DIRECTORY "${dir}")
  foreach(folder IN LISTS ARGN)
    get_filename_component(leaf "${folder}" NAME)
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${dir}/${leaf}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC "${dir}")
endfunction()

# One layer of the game: a library of every source in its folders that sees only those
# folders (and what it links). A shared one fails on a missing definition here, not later in
# whichever executable links first.
function(dominoes_layer target kind)
  dominoes_glob(sources ${ARGN})
  add_library(${target} ${kind} ${sources})
  dominoes_include_only(${target} ${target} ${ARGN})
  if(kind STREQUAL "SHARED")
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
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
# Libraries after <dir> are what it tests and links; TIMEOUT <seconds> gives each of its
# tests longer than the presets' default.
function(dominoes_add_test_suite name dir)
  cmake_parse_arguments(PARSE_ARGV 2 SUITE "" "TIMEOUT" "")
  dominoes_glob(sources ${dir})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${SUITE_UNPARSED_ARGUMENTS}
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

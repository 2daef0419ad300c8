# Every library comes from Debian's packages (scripts/setup installs them); nothing is
# downloaded at build time. Each one ends up as an imported target so that its headers are
# system headers and cannot trip -Werror.

find_package(PkgConfig REQUIRED)

# Debian's BulletConfig.cmake points at relative paths that do not resolve, so the module
# shipped with CMake is used instead.
find_package(Bullet MODULE REQUIRED)
if(NOT TARGET Dominoes::Bullet)
  add_library(Dominoes::Bullet INTERFACE IMPORTED)
  target_include_directories(Dominoes::Bullet INTERFACE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(Dominoes::Bullet INTERFACE ${BULLET_LIBRARIES})
endif()

find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)

# stb only ships a pkg-config file. Debian's libstb already holds the implementations, so no
# source file may define STB_*_IMPLEMENTATION.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

include(DominoesFont)

macro(dominoes_find_gfx_dependencies)
  find_package(SDL2 REQUIRED)
  set(OpenGL_GL_PREFERENCE GLVND)
  find_package(OpenGL REQUIRED)
endmacro()

macro(dominoes_find_test_dependencies)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endmacro()

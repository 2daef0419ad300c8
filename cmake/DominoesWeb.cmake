# The browser build (the `web` preset, Debian's emscripten). Emscripten has no Debian
# libraries to link, so Bullet and SQLite are compiled here from Debian's own source
# packages, which `scripts/setup web` unpacks into DOMINOES_WEB_DEPS; the header-only
# libraries come from the system's include folder, linked in one by one so that glibc's
# headers never shadow emscripten's libc. The result is a page folder: bin/web.

set(DOMINOES_WEB_DEPS "" CACHE PATH
  "Debian's bullet and sqlite3 sources, unpacked by scripts/setup web")
if(NOT EXISTS "${DOMINOES_WEB_DEPS}/bullet/src/btBulletCollisionAll.cpp"
   OR NOT EXISTS "${DOMINOES_WEB_DEPS}/sqlite3-amalgamation/sqlite3.c")
  message(FATAL_ERROR
    "The web build needs Debian's bullet and sqlite3 sources in ${DOMINOES_WEB_DEPS}: "
    "run scripts/setup web")
endif()
include(DominoesFont)

enable_language(C)
# The content's errors and the JSON reader throw; the whole program agrees on it.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its libc++ only has the pre-standard coroutines (platform/time/coro.h), which clang 14
# warns are going away.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# Third-party code is compiled as it is shipped: its warnings are not ours to fix.
set(bullet_src "${DOMINOES_WEB_DEPS}/bullet/src")
add_library(web_bullet STATIC
  "${bullet_src}/btLinearMathAll.cpp"
  "${bullet_src}/btBulletCollisionAll.cpp"
  "${bullet_src}/btBulletDynamicsAll.cpp")
target_include_directories(web_bullet SYSTEM PUBLIC "${bullet_src}")
target_compile_options(web_bullet PRIVATE -w)

# The game keeps one connection on one thread, and its file system is the browser's.
add_library(web_sqlite STATIC "${DOMINOES_WEB_DEPS}/sqlite3-amalgamation/sqlite3.c")
target_include_directories(web_sqlite SYSTEM PUBLIC "${DOMINOES_WEB_DEPS}/sqlite3-amalgamation")
target_compile_definitions(web_sqlite PRIVATE
  SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_WAL SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_DQS=0 SQLITE_OMIT_DEPRECATED)
# Optimised for size: the store runs a handful of statements a level, and at -O3 this one
# large file is the longest compile of the whole build.
target_compile_options(web_sqlite PRIVATE -w -Os)

set(web_include "${PROJECT_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_include}")
foreach(dir nlohmann fmt stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${web_include}/${dir}" SYMBOLIC)
endforeach()
add_library(web_headers INTERFACE)
target_include_directories(web_headers SYSTEM INTERFACE "${web_include}")
# fmt is header-only here: Debian's libfmt is a native library.
target_compile_definitions(web_headers INTERFACE FMT_HEADER_ONLY)
add_library(web_stb INTERFACE)
target_include_directories(web_stb SYSTEM INTERFACE "${web_include}/stb")

dominoes_layer(dominoes_platform STATIC ${DOMINOES_PLATFORM_DIRS})
target_link_libraries(dominoes_platform PUBLIC web_headers PRIVATE web_bullet web_sqlite web_stb)
dominoes_layer(dominoes_game STATIC ${DOMINOES_GAME_DIRS})
target_link_libraries(dominoes_game PUBLIC dominoes_platform)

# The renderer without the desktop's window and screenshot files; the page is the window.
set(web_font_dir "/font")
dominoes_glob(gfx_sources src/gfx)
list(FILTER gfx_sources EXCLUDE REGEX "/src/gfx/(gl_window|capture)\\.cpp$")
add_library(dominoes_gfx STATIC ${gfx_sources})
dominoes_include_only(dominoes_gfx dominoes_gfx src/gfx)
target_link_libraries(dominoes_gfx PUBLIC dominoes_game PRIVATE web_stb)
target_compile_definitions(dominoes_gfx PRIVATE
  DOMINOES_FONT_DIR="${web_font_dir}")

# The hosts' shared pieces: where touches come from and how they are recorded, and the bot.
set(web_app_sources
  "${PROJECT_SOURCE_DIR}/src/app/touch_feed.cpp"
  "${PROJECT_SOURCE_DIR}/src/app/touch_log.cpp"
  "${PROJECT_SOURCE_DIR}/src/app/sound_bank.cpp")
dominoes_glob(bot_sources src/app/bot)
dominoes_glob(web_sources src/web)

set(web_out "${PROJECT_BINARY_DIR}/bin/web")

add_executable(dominoes_web ${web_sources} ${web_app_sources} ${bot_sources})
add_dependencies(dominoes_web dominoes_ui_fonts)
dominoes_include_only(dominoes_web dominoes_web src/app src/web)
# The page defines stb's functions itself (src/web/stb_libraries.cpp).
target_link_libraries(dominoes_web PRIVATE dominoes_gfx web_stb)
set_target_properties(dominoes_web PROPERTIES
  OUTPUT_NAME dominoes SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${web_out}")
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
set_property(TARGET dominoes_web APPEND PROPERTY LINK_DEPENDS
  ${web_assets} ${DOMINOES_UI_FONTS} "${PROJECT_SOURCE_DIR}/web/dominoes-pre.js")
target_link_options(dominoes_web PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,stringToUTF8
  -sEXPORTED_FUNCTIONS=_main,_dominoes_state
  -lidbfs.js -lhtml5
  "--pre-js=${PROJECT_SOURCE_DIR}/web/dominoes-pre.js"
  "--preload-file=${PROJECT_SOURCE_DIR}/assets@/assets"
  "--preload-file=${DOMINOES_UI_FONT_DIR}@${web_font_dir}"
  --closure=0)

# The page around it: our HTML, styles, loader, service worker, manifest and icons, and its
# words from the game's string tables.
file(GLOB page_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/web/*"
     "${PROJECT_SOURCE_DIR}/assets/Strings/*.json")
add_custom_command(OUTPUT "${web_out}/sw.js"
  COMMAND "${DOMINOES_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/web/make_page.py"
          "${PROJECT_SOURCE_DIR}/web" "${web_out}"
  DEPENDS dominoes_web ${page_sources} "${PROJECT_SOURCE_DIR}/tools/web/make_page.py"
  COMMENT "Writing the page, its icons and its offline file list")
add_custom_target(web_page ALL DEPENDS "${web_out}/sw.js")

# The UI's faces come from Debian's font packages: DejaVu Sans for the Latin scripts (regular
# and bold, fonts-dejavu-core) and Droid Sans Fallback for Japanese (fonts-droid-fallback,
# Apache 2.0). At build time fonttools cuts them down to the characters of the string tables
# in assets/Strings (tools/fonts/subset_fonts.py), so the game, and the page above all, carry
# only what they can show. `dominoes_ui_fonts` makes them in DOMINOES_UI_FONT_DIR.
function(dominoes_find_face var name suffixes package)
  find_file(${var} NAMES ${name}
    PATHS /usr/share/fonts /usr/local/share/fonts
    PATH_SUFFIXES ${suffixes}
    NO_CMAKE_FIND_ROOT_PATH  # a cross build (the web) still takes it from this system
    DOC "${name} (${package})")
  if(NOT ${var})
    message(FATAL_ERROR "${name} not found: install ${package} (scripts/setup does)")
  endif()
endfunction()
dominoes_find_face(DOMINOES_FONT_REGULAR DejaVuSans.ttf "truetype/dejavu;dejavu" fonts-dejavu-core)
dominoes_find_face(DOMINOES_FONT_BOLD DejaVuSans-Bold.ttf "truetype/dejavu;dejavu" fonts-dejavu-core)
dominoes_find_face(DOMINOES_FONT_FALLBACK DroidSansFallbackFull.ttf "truetype/droid;droid"
                   fonts-droid-fallback)

# fonttools is Debian's, so Debian's python runs it.
find_program(DOMINOES_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND "${DOMINOES_PYTHON}" -c "import fontTools.subset"
  RESULT_VARIABLE no_fonttools OUTPUT_QUIET ERROR_QUIET)
if(no_fonttools)
  message(FATAL_ERROR "Cutting the fonts down needs python3-fonttools: run scripts/setup")
endif()

set(DOMINOES_UI_FONT_DIR "${PROJECT_BINARY_DIR}/fonts")
file(GLOB dominoes_string_tables CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/Strings/*.json")
set(DOMINOES_UI_FONTS
  "${DOMINOES_UI_FONT_DIR}/ui-regular.ttf"
  "${DOMINOES_UI_FONT_DIR}/ui-bold.ttf"
  "${DOMINOES_UI_FONT_DIR}/ui-fallback.ttf")
add_custom_command(OUTPUT ${DOMINOES_UI_FONTS}
  COMMAND "${DOMINOES_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/fonts/subset_fonts.py"
          "${PROJECT_SOURCE_DIR}/assets/Strings" "${DOMINOES_UI_FONT_DIR}"
          "${DOMINOES_FONT_REGULAR}" "${DOMINOES_FONT_BOLD}" "${DOMINOES_FONT_FALLBACK}"
  DEPENDS "${PROJECT_SOURCE_DIR}/tools/fonts/subset_fonts.py" ${dominoes_string_tables}
          "${DOMINOES_FONT_REGULAR}" "${DOMINOES_FONT_BOLD}" "${DOMINOES_FONT_FALLBACK}"
  COMMENT "Keeping the glyphs the string tables use")
add_custom_target(dominoes_ui_fonts ALL DEPENDS ${DOMINOES_UI_FONTS})

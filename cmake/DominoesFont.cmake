# The UI font comes from the system; the path is baked into the targets that draw text.
find_file(DOMINOES_FONT_FILE
  NAMES DejaVuSans.ttf
  PATHS /usr/share/fonts /usr/local/share/fonts
  PATH_SUFFIXES truetype/dejavu dejavu
  NO_CMAKE_FIND_ROOT_PATH  # a cross build (the web) still takes it from this system
  DOC "TrueType font for the game's text (fonts-dejavu-core)")
if(NOT DOMINOES_FONT_FILE)
  message(FATAL_ERROR "DejaVuSans.ttf not found: install fonts-dejavu-core (scripts/setup does)")
endif()
get_filename_component(DOMINOES_FONT_NAME "${DOMINOES_FONT_FILE}" NAME)

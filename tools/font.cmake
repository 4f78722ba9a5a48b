# The 8 x 8 graphics font, taken at build time from a Debian console font
# (package console-setup-linux; the console fonts are public domain).
find_package(ZLIB REQUIRED)
set(NAVORA_CONSOLE_FONT "/usr/share/consolefonts/Uni2-VGA8.psf.gz" CACHE FILEPATH
    "8 x 8 Linux console font (PSF with a Unicode table) for the graphics text")
if(NOT EXISTS "${NAVORA_CONSOLE_FONT}")
  message(FATAL_ERROR "No console font at ${NAVORA_CONSOLE_FONT}: install console-setup-linux "
                      "or set NAVORA_CONSOLE_FONT to an 8 x 8 PSF font")
endif()
add_executable(make_font ${CMAKE_SOURCE_DIR}/tools/make_font.cpp)
target_link_libraries(make_font PRIVATE ZLIB::ZLIB)
target_compile_options(make_font PRIVATE ${NAVORA_WARNINGS})
set(NAVORA_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/font_8x8.cpp)
add_custom_command(
  OUTPUT ${NAVORA_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND make_font ${NAVORA_CONSOLE_FONT} ${NAVORA_FONT_SOURCE}
  DEPENDS make_font ${NAVORA_CONSOLE_FONT}
  COMMENT "Building the 8 x 8 font from ${NAVORA_CONSOLE_FONT}")
target_sources(navora_screen PRIVATE ${NAVORA_FONT_SOURCE})

# The text screen's 8 x 16 font, from the same package; without it the text
# screen doubles the rows of the 8 x 8 font.
set(NAVORA_TEXT_FONT "/usr/share/consolefonts/Uni2-VGA16.psf.gz" CACHE FILEPATH
    "8 x 16 Linux console font (PSF with a Unicode table) for the text screen in a window")
if(EXISTS "${NAVORA_TEXT_FONT}")
  set(NAVORA_TEXT_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/font_8x16.cpp)
  add_custom_command(
    OUTPUT ${NAVORA_TEXT_FONT_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND make_font ${NAVORA_TEXT_FONT} ${NAVORA_TEXT_FONT_SOURCE} 16
    DEPENDS make_font ${NAVORA_TEXT_FONT}
    COMMENT "Building the 8 x 16 font from ${NAVORA_TEXT_FONT}")
  target_sources(navora_screen PRIVATE ${NAVORA_TEXT_FONT_SOURCE})
  # Only the text raster needs to know.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/screen/text_raster.cpp PROPERTIES
                              COMPILE_DEFINITIONS NAVORA_HAVE_FONT_8X16=1)
endif()

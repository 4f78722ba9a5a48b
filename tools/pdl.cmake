# The printer file NAVORA.PDL, compiled from data/printers.txt and put beside
# the program, where Settings > Printer looks for it.
add_executable(make_pdl ${CMAKE_SOURCE_DIR}/tools/make_pdl.cpp ${CMAKE_SOURCE_DIR}/src/core/printer_definition.cpp)
target_include_directories(make_pdl PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(make_pdl PRIVATE ${NAVORA_WARNINGS})

set(NAVORA_PRINTER_SOURCE ${CMAKE_SOURCE_DIR}/data/printers.txt)
set(NAVORA_PRINTER_FILE ${CMAKE_BINARY_DIR}/generated/NAVORA.PDL)
add_custom_command(
  OUTPUT ${NAVORA_PRINTER_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND make_pdl ${NAVORA_PRINTER_SOURCE} ${NAVORA_PRINTER_FILE}
  DEPENDS make_pdl ${NAVORA_PRINTER_SOURCE}
  COMMENT "Compiling the printer records of ${NAVORA_PRINTER_SOURCE}")
add_custom_target(printer_file ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${NAVORA_PRINTER_FILE} $<TARGET_FILE_DIR:navora>/NAVORA.PDL
  DEPENDS ${NAVORA_PRINTER_FILE})
add_dependencies(navora printer_file)

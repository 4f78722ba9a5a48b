# The help file NAVORA.HLP, compiled from data/help.txt and put beside the
# program, where F1 in the menu shell looks for it. The build refuses a help
# source that lacks a category the menus use (src/shell/help_categories.h).
add_executable(make_help ${CMAKE_SOURCE_DIR}/tools/make_help.cpp ${CMAKE_SOURCE_DIR}/src/shell/help_file.cpp)
target_include_directories(make_help PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(make_help PRIVATE ${NAVORA_WARNINGS})

set(NAVORA_HELP_SOURCE ${CMAKE_SOURCE_DIR}/data/help.txt)
set(NAVORA_HELP_FILE ${CMAKE_BINARY_DIR}/generated/NAVORA.HLP)
add_custom_command(
  OUTPUT ${NAVORA_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND make_help ${NAVORA_HELP_SOURCE} ${NAVORA_HELP_FILE} --require-shell
  DEPENDS make_help ${NAVORA_HELP_SOURCE}
  COMMENT "Compiling the help texts of ${NAVORA_HELP_SOURCE}")
add_custom_target(help_file ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${NAVORA_HELP_FILE} $<TARGET_FILE_DIR:navora>/NAVORA.HLP
  DEPENDS ${NAVORA_HELP_FILE})
add_dependencies(navora help_file)

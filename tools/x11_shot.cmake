# A screenshot tool for the test that shows a slide in a window under Xvfb;
# built only where the X11 headers are present (the test skips without it).
find_package(X11 QUIET)
if(X11_FOUND)
  add_executable(x11_shot ${CMAKE_SOURCE_DIR}/tools/x11_shot.cpp)
  target_link_libraries(x11_shot PRIVATE X11::X11)
  target_compile_options(x11_shot PRIVATE ${NAVORA_WARNINGS})
  # The test target is made after the tools: tie them together at the end.
  function(navora_tests_need_x11_shot)
    if(TARGET navora_tests)
      add_dependencies(navora_tests x11_shot)
    endif()
  endfunction()
  cmake_language(DEFER CALL navora_tests_need_x11_shot)
endif()

# One test executable per area. Tests labelled "gui" need a display; the
# test programs run each test on a virtual display of its own and are left out of the sanitizer
# tree. Every test program links a main (a temporary home folder and the
# toolkit started) from foundation/tests/support or foundation/gui/tests,
# or has a main of its own that calls RunGuiTests of gui_test_support.
function(amp_add_tests name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_GUI)
    # Each GUI test process gets a virtual display of its own, so that the
    # tests can run in parallel without sharing the pointer, the focus or
    # the screen.
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh)
    set(_properties LABELS gui)
  else()
    set(_properties LABELS unit)
  endif()
  # A test that hangs (a modal box nobody answers, a lost wake-up) fails
  # instead of holding up the run.
  list(APPEND _properties TIMEOUT 300)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${_properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

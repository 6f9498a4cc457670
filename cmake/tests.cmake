# One test executable per area. Tests labelled "gui" need a display; the
# test script runs them under xvfb-run and leaves them out of the sanitizer
# tree. Every test program links a main of its own (a temporary home
# folder and the toolkit started) from foundation/tests/support or
# foundation/gui/tests.
function(amp_add_tests name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_GUI)
    # GUI test programs take turns at the virtual display: many toolkit
    # start-ups connecting at the same moment can be refused by the server.
    set(_properties LABELS gui RESOURCE_LOCK display)
  else()
    set(_properties LABELS unit)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${_properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Temporary build of the navigator's toolkit-free pieces, until the control
# library's own build file is in place.
set(NAV_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/imgnavbase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imgnav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imgnavchecker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imgnavsource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlaycanvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selectionlinepainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selectiongeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigatorlayout.cpp)
add_library(navigator_core STATIC ${NAV_CORE_SOURCES})
target_include_directories(navigator_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(navigator_core PUBLIC foundation)

if(AMP_BUILD_TESTS)
  file(GLOB NAV_CORE_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/tests/imgnav*_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/selection*_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/navigatorlayout*_test.cpp)
  amp_add_tests(navigator_core_tests SOURCES ${NAV_CORE_TEST_SOURCES}
    LIBS navigator_core foundation_test_main)
endif()

# wxWidgets as interface targets: wx::base for the non-GUI libraries and
# wx::gui for code that opens windows. FindwxWidgets in CMake 3.25 offers no
# imported targets, so each component set is looked up once and wrapped.

function(amp_wx_target target)
  set(wxWidgets_LIBRARIES "")
  set(wxWidgets_INCLUDE_DIRS "")
  set(wxWidgets_DEFINITIONS "")
  set(wxWidgets_CXX_FLAGS "")
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${target} INTERFACE ${wxWidgets_DEFINITIONS})
  if(wxWidgets_CXX_FLAGS)
    separate_arguments(_wx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
    target_compile_options(${target} INTERFACE ${_wx_flags})
  endif()
  target_link_libraries(${target} INTERFACE ${wxWidgets_LIBRARIES})
endfunction()

amp_wx_target(wx::base base)
amp_wx_target(wx::gui core base adv html net xml)

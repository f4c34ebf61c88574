# motionfiles: the readers and writers of the editor's frame, offset and
# continuous-frame files with what they take (kit limits, strings), without
# widgets, so the fuzz build without the GUI builds them too.
if(TARGET motionfiles)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Core Gui)
set(_motion ${CMAKE_CURRENT_LIST_DIR})
add_library(motionfiles STATIC
  ${_motion}/common/motion_paths.cpp
  ${_motion}/common/motion_strings.cpp
  ${_motion}/common/resource_pack.cpp
  ${_motion}/kits/kit_table.cpp
  ${_motion}/kits/kit_preset.cpp
  ${_motion}/frames/frame_file.cpp
  ${_motion}/offsets/offset_file.cpp
  ${_motion}/continuous/action_list_file.cpp
)
target_include_directories(motionfiles PUBLIC ${_motion})
target_link_libraries(motionfiles PUBLIC Qt6::Core Qt6::Gui brisplatform)

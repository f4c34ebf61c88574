# studiopipelinecore: Qt Core only, so the fuzz build without the GUI builds it too.
if(TARGET studiopipelinecore)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Core)
set(_studio_build ${CMAKE_CURRENT_LIST_DIR})
add_library(studiopipelinecore STATIC
  ${_studio_build}/cfg_reader.cpp
  ${_studio_build}/mcu_config.cpp
  ${_studio_build}/mcu_show_list.cpp
  ${_studio_build}/tool_paths.cpp
  ${_studio_build}/temp_names.cpp
  ${_studio_build}/build_project.cpp
  ${_studio_build}/toolchain_files.cpp
  ${_studio_build}/core_archive.cpp
  ${_studio_build}/event_os_source.cpp
  ${_studio_build}/event_os_copiers.cpp
  ${_studio_build}/tool_message_receiver.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
target_include_directories(studiopipelinecore PUBLIC ${_studio_build})
target_link_libraries(studiopipelinecore PUBLIC Qt6::Core brisplatform toolshared catalogcore PRIVATE PkgConfig::MINIZIP)

# sourceformat: how a source file's bytes become the editor's text and back,
# Qt Core only, so the fuzz build without the GUI builds it too.
if(TARGET sourceformat)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(sourceformat STATIC ${CMAKE_CURRENT_LIST_DIR}/source_file_format.cpp)
target_include_directories(sourceformat PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sourceformat PUBLIC Qt6::Core brisplatform)

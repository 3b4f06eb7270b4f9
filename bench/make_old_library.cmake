# make_old_library OUT N [--windows]: writes a Jet 4 library of the previous or the Windows version.
include(${PROJECT_SOURCE_DIR}/tests/support/CMakeLists.txt)
add_executable(make_old_library ${CMAKE_CURRENT_SOURCE_DIR}/make_old_library.cpp)
target_link_libraries(make_old_library PRIVATE codicarta_jetwriter)

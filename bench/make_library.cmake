# make_library <folder> <K>: writes a library of 29 x 29 x K documents for the benchmarks.
add_executable(make_library ${CMAKE_CURRENT_SOURCE_DIR}/make_library.cpp)
target_link_libraries(make_library PRIVATE codicarta_model)

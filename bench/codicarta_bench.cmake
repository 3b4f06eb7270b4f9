# codicarta_bench: times start-up work, opening and saving documents on generated libraries.
add_executable(codicarta_bench ${CMAKE_CURRENT_SOURCE_DIR}/codicarta_bench.cpp)
target_link_libraries(codicarta_bench PRIVATE codicarta_gui)
# The window probe the tests use, to reach the parts being timed.
target_include_directories(codicarta_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(codicarta_bench PRIVATE MAKE_LIBRARY_PATH="$<TARGET_FILE:make_library>"
                           MAKE_OLD_LIBRARY_PATH="$<TARGET_FILE:make_old_library>"
                           JETREADER_PROGRAM="$<TARGET_FILE:codicarta-jetreader>")
add_dependencies(codicarta_bench make_library make_old_library codicarta-jetreader)

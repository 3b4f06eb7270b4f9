# codicarta_add_test(<name> SOURCES <files...> [LIBS <libs...>])
# Builds one Qt Test executable and registers it with CTest, run without a display.
function(codicarta_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CODICARTA_DATA_DIR=${PROJECT_BINARY_DIR}/data"
        TIMEOUT 300)
endfunction()

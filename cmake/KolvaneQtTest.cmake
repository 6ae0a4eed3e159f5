# kolvane_qt_test(name library sources...)
# One Qt Test executable linked to library, run by ctest as one test on Qt's
# offscreen platform, so that no display is needed.
function(kolvane_qt_test name library)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE ${library} Qt6::Test kolvane_warnings)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

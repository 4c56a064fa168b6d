# Column titles, the extras' windows, popup and Edit-menu captions following the language, in the
# window with the editing lists.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_shell_ui AND TARGET kestrova_editing_ui)
  add_executable(shell_window_captions ${CMAKE_CURRENT_LIST_DIR}/window_captions_test.cpp)
  target_link_libraries(shell_window_captions PRIVATE kestrova_editing_ui kestrova_shell_ui Qt6::Test)
  target_include_directories(shell_window_captions PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_SOURCE_DIR}/tests/editing ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(shell_window_captions PRIVATE
    KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KESTROVA_REAL_SET="${KESTROVA_REAL_SET_DIR}")
  add_test(NAME shell_window_captions COMMAND shell_window_captions)
  set_tests_properties(shell_window_captions PROPERTIES LABELS "shell;shell-extras"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# Every enabled entry of the window made as the program makes it runs a command.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_parts)
  add_executable(shell_test_ui_every_entry ${CMAKE_CURRENT_LIST_DIR}/every_entry_ui_test.cpp)
  target_link_libraries(shell_test_ui_every_entry PRIVATE kestrova_parts kestrova_testsupport Qt6::Test)
  target_include_directories(shell_test_ui_every_entry PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_test(NAME shell_test_ui_every_entry COMMAND shell_test_ui_every_entry)
  set_tests_properties(shell_test_ui_every_entry PROPERTIES LABELS shell
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# Cut, copy and paste through the program's clipboard block, the service commands, flags and
# parental locks: the core over hand-made sets and saved fixtures.
kestrova_add_gtest(test_edit_commands
  LABELS edit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_service_record.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_clipboard_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_service_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_flags_locks.cpp
  LIBS kestrova_editing)

# The system clipboard adapter on the offscreen platform.
if(TARGET kestrova_editing_ui)
  add_executable(edit_test_ui_clipboard ${CMAKE_CURRENT_LIST_DIR}/test_ui_clipboard.cpp)
  target_link_libraries(edit_test_ui_clipboard PRIVATE kestrova_editing_ui kestrova_testsupport Qt6::Test)
  target_include_directories(edit_test_ui_clipboard PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  set_target_properties(edit_test_ui_clipboard PROPERTIES AUTOMOC ON)
  add_test(NAME edit_test_ui_clipboard COMMAND edit_test_ui_clipboard)
  set_tests_properties(edit_test_ui_clipboard PROPERTIES LABELS "edit" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 60)
endif()

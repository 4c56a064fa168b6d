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

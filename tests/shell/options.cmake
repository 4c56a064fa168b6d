# The options dialog and receiver profiles: the core model, the profile list and the connection
# tests (against loopback peers), and the dialog itself on the offscreen platform.
kestrova_add_gtest(test_options LABELS options shell
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_options_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_profile_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_connection_tests.cpp
  LIBS kestrova_shell kestrova_ftppeer)

# The options dialog and receiver profiles: the core model, the profile list and the connection
# tests (against loopback peers), and the dialog itself on the offscreen platform.
kestrova_add_gtest(test_options LABELS options shell
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_options_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_profile_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_connection_tests.cpp
  LIBS kestrova_shell kestrova_ftppeer)

# The dialog on the main window, offscreen, with the FTP peer for its login test.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_shell_ui)
  find_package(Qt6 REQUIRED COMPONENTS Network)
  add_executable(shell_test_options_dialog ${CMAKE_CURRENT_LIST_DIR}/test_options_dialog.cpp)
  target_link_libraries(shell_test_options_dialog PRIVATE kestrova_shell_ui kestrova_ftppeer Qt6::Test Qt6::Network)
  target_include_directories(shell_test_options_dialog PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  set_target_properties(shell_test_options_dialog PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/shell/ui)
  add_test(NAME shell_test_options_dialog COMMAND shell_test_options_dialog)
  set_tests_properties(shell_test_options_dialog PROPERTIES
    LABELS "options;shell" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# The keyring asked only when a password is needed or changed, on the main window offscreen.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_shell_ui AND TARGET kestrova_receiver_ui)
  add_executable(shell_test_keyring_on_demand ${CMAKE_CURRENT_LIST_DIR}/keyring_on_demand_test.cpp)
  target_link_libraries(shell_test_keyring_on_demand PRIVATE kestrova_shell_ui kestrova_receiver_ui Qt6::Test)
  target_include_directories(shell_test_keyring_on_demand PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  set_target_properties(shell_test_keyring_on_demand PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/shell/ui)
  add_test(NAME shell_test_keyring_on_demand COMMAND shell_test_keyring_on_demand)
  set_tests_properties(shell_test_keyring_on_demand PROPERTIES
    LABELS "options;shell" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

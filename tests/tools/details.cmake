# The service details dialog and the transponder editor: core tests, and the dialogs on the
# offscreen platform when the window is built.
kestrova_add_gtest(test_details_core
  LABELS details
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/details/test_service_details.cpp
    ${CMAKE_CURRENT_LIST_DIR}/details/test_key_changes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/details/test_transponder_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/details/test_picon_names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/details/test_real_set.cpp
  LIBS kestrova_details)
target_include_directories(test_details_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/details)

if(TARGET kestrova_details_ui)
  add_executable(details_test_ui ${CMAKE_CURRENT_LIST_DIR}/details/test_ui_details.cpp)
  target_link_libraries(details_test_ui PRIVATE kestrova_details_ui Qt6::Test)
  target_compile_definitions(details_test_ui PRIVATE KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  set_target_properties(details_test_ui PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/tools/details/ui)
  add_test(NAME details_test_ui COMMAND details_test_ui)
  set_tests_properties(details_test_ui PROPERTIES LABELS details ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# The dialog opened for a service clicked in the real window's services list, under Xvfb.
if(TARGET kestrova_details_ui AND TARGET kestrova_editing_ui)
  add_executable(details_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/details/details_e2e_driver.cpp)
  target_link_libraries(details_e2e_driver PRIVATE kestrova_details_ui kestrova_editing_ui Qt6::Test)
  target_include_directories(details_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  set_target_properties(details_e2e_driver PROPERTIES AUTOUIC_SEARCH_PATHS
    "${CMAKE_SOURCE_DIR}/src/shell/ui;${CMAKE_SOURCE_DIR}/src/tools/details/ui")
  find_package(Python3 COMPONENTS Interpreter)
  find_program(KESTROVA_DETAILS_XVFB Xvfb)
  if(Python3_Interpreter_FOUND AND KESTROVA_DETAILS_XVFB)
    add_test(NAME details_e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_details.py
        --driver $<TARGET_FILE:details_e2e_driver>
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_details.png)
    set_tests_properties(details_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS details TIMEOUT 180)
  endif()
endif()

# The details and comparison commands in a real main window (details and compare).
if(TARGET kestrova_details_ui AND TARGET kestrova_compare_ui)
  add_executable(tools_test_ui_commands ${CMAKE_CURRENT_LIST_DIR}/test_ui_tool_commands.cpp)
  target_link_libraries(tools_test_ui_commands PRIVATE kestrova_details_ui kestrova_compare_ui kestrova_testsupport Qt6::Test)
  target_include_directories(tools_test_ui_commands PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  set_target_properties(tools_test_ui_commands PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/tools/details/ui)
  add_test(NAME tools_test_ui_commands COMMAND tools_test_ui_commands)
  set_tests_properties(tools_test_ui_commands PROPERTIES LABELS "details;compare"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

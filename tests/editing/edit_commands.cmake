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

# The commands in the window, run from their popup entries, keys and Edit menu items.
if(TARGET kestrova_editing_ui)
  add_executable(edit_test_ui_commands ${CMAKE_CURRENT_LIST_DIR}/test_ui_edit_commands.cpp)
  target_link_libraries(edit_test_ui_commands PRIVATE kestrova_editing_ui Qt6::Test)
  target_include_directories(edit_test_ui_commands PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_SOURCE_DIR}/tests/shell ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(edit_test_ui_commands PRIVATE
    KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures" KESTROVA_REAL_SET="${KESTROVA_REAL_SET_DIR}")
  set_target_properties(edit_test_ui_commands PROPERTIES AUTOMOC ON)
  add_test(NAME edit_test_ui_commands COMMAND edit_test_ui_commands)
  set_tests_properties(edit_test_ui_commands PROPERTIES LABELS "edit" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 120)

  # Two instances of the window under one Xvfb display: copied in one, pasted into the other.
  add_executable(clipboard_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/clipboard_e2e_driver.cpp)
  target_link_libraries(clipboard_e2e_driver PRIVATE kestrova_editing_ui Qt6::Test)
  target_include_directories(clipboard_e2e_driver PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_SOURCE_DIR}/tests/shell ${CMAKE_SOURCE_DIR}/tests/support)
  find_package(Python3 COMPONENTS Interpreter)
  find_program(KESTROVA_CLIPBOARD_XVFB Xvfb)
  if(Python3_Interpreter_FOUND AND KESTROVA_CLIPBOARD_XVFB)
    add_test(NAME edit_clipboard_e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_clipboard.py
        --driver $<TARGET_FILE:clipboard_e2e_driver>
        --source ${KESTROVA_REAL_SET_DIR}
        --target ${CMAKE_SOURCE_DIR}/tests/fixtures/v4
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_clipboard.png)
    set_tests_properties(edit_clipboard_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS "edit" TIMEOUT 300)
  endif()
endif()

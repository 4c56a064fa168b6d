# Qt Test programs of the lists (services list, bouquet contents, bouquet tree) on the offscreen
# platform, and one end-to-end run of the window under its own Xvfb display.
if(TARGET kestrova_editing_ui)
  function(kestrova_add_lists_qtest name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE kestrova_editing_ui Qt6::Test)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/shell
      ${CMAKE_SOURCE_DIR}/tests/support)
    target_compile_definitions(${name} PRIVATE
      KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
      KESTROVA_REAL_SET="${KESTROVA_REAL_SET_DIR}")
  endfunction()

  kestrova_add_lists_qtest(lists_test_ui_models ${CMAKE_CURRENT_LIST_DIR}/test_ui_lists_models.cpp)
  add_test(NAME lists_test_ui_models COMMAND lists_test_ui_models)
  kestrova_add_lists_qtest(lists_test_ui_window ${CMAKE_CURRENT_LIST_DIR}/test_ui_lists_window.cpp)
  add_test(NAME lists_test_ui_window COMMAND lists_test_ui_window)
  set_tests_properties(lists_test_ui_models lists_test_ui_window PROPERTIES
    LABELS lists ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)

  # The end-to-end run drives the real window with real input events on an X display.
  kestrova_add_lists_qtest(lists_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/lists_e2e_driver.cpp)
  find_package(Python3 COMPONENTS Interpreter)
  find_program(KESTROVA_LISTS_XVFB Xvfb)
  if(Python3_Interpreter_FOUND AND KESTROVA_LISTS_XVFB)
    add_test(NAME lists_e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_lists.py
        --driver $<TARGET_FILE:lists_e2e_driver>
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_lists.png)
    set_tests_properties(lists_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS lists TIMEOUT 180)
  endif()
endif()

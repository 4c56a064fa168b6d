# Alternatives editing, markers and entry names: the core over hand-made sets and saved fixtures.
kestrova_add_gtest(test_alternatives_editing
  LABELS alternatives
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_alternatives.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_markers_names.cpp
  LIBS kestrova_editing)

# The alternatives list's Qt model on the offscreen platform.
if(TARGET kestrova_editing_ui)
  add_executable(alternatives_test_ui_model ${CMAKE_CURRENT_LIST_DIR}/test_ui_alternatives_model.cpp)
  target_link_libraries(alternatives_test_ui_model PRIVATE kestrova_editing_ui kestrova_testsupport Qt6::Test)
  target_include_directories(alternatives_test_ui_model PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  set_target_properties(alternatives_test_ui_model PROPERTIES AUTOMOC ON)
  add_test(NAME alternatives_test_ui_model COMMAND alternatives_test_ui_model)
  set_tests_properties(alternatives_test_ui_model PROPERTIES
    LABELS alternatives ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)
endif()

# The panel, drops into the alternatives list, markers and names in the main window (offscreen).
if(TARGET kestrova_editing_ui)
  add_executable(alternatives_test_ui_window ${CMAKE_CURRENT_LIST_DIR}/test_ui_alternatives_window.cpp)
  target_link_libraries(alternatives_test_ui_window PRIVATE kestrova_editing_ui Qt6::Test)
  target_include_directories(alternatives_test_ui_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_SOURCE_DIR}/tests/shell ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(alternatives_test_ui_window PROPERTIES AUTOMOC ON)
  target_compile_definitions(alternatives_test_ui_window PRIVATE
    KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KESTROVA_REAL_SET="${KESTROVA_REAL_SET_DIR}")
  add_test(NAME alternatives_test_ui_window COMMAND alternatives_test_ui_window)
  set_tests_properties(alternatives_test_ui_window PROPERTIES
    LABELS "alternatives;lists" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# One group made from the real window with real pointer input under its own Xvfb display.
if(TARGET kestrova_editing_ui)
  add_executable(alternatives_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/alternatives_e2e_driver.cpp)
  target_link_libraries(alternatives_e2e_driver PRIVATE kestrova_editing_ui Qt6::Test)
  target_include_directories(alternatives_e2e_driver PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_SOURCE_DIR}/tests/shell ${CMAKE_SOURCE_DIR}/tests/support)
  find_package(Python3 COMPONENTS Interpreter)
  find_program(KESTROVA_ALT_XVFB Xvfb)
  find_program(KESTROVA_ALT_XDOTOOL xdotool)
  if(Python3_Interpreter_FOUND AND KESTROVA_ALT_XVFB AND KESTROVA_ALT_XDOTOOL)
    add_test(NAME alternatives_e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_alternatives.py
        --driver $<TARGET_FILE:alternatives_e2e_driver>
        --xdotool ${KESTROVA_ALT_XDOTOOL}
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_alternatives.png)
    set_tests_properties(alternatives_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS "alternatives;lists" TIMEOUT 300)
  endif()
endif()

kestrova_add_gtest(test_satellites_update
  LABELS tools satxml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/satellites/test_update.cpp
          ${CMAKE_CURRENT_LIST_DIR}/satellites/test_edit_rows.cpp
  LIBS kestrova_satellites)

# Qt Test of the editor's model and dialog on the offscreen platform.
if(TARGET kestrova_satellites_ui)
  add_executable(satellites_test_ui_editor ${CMAKE_CURRENT_LIST_DIR}/satellites/test_ui_editor.cpp)
  target_link_libraries(satellites_test_ui_editor PRIVATE kestrova_satellites_ui kestrova_testsupport Qt6::Test)
  set_target_properties(satellites_test_ui_editor PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/tools/satellites/ui)
  add_test(NAME satellites_test_ui_editor COMMAND satellites_test_ui_editor)
  set_tests_properties(satellites_test_ui_editor PROPERTIES
    LABELS "tools;satxml" ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC" TIMEOUT 120)
endif()

# The editor over the real program window under its own Xvfb display.
if(TARGET kestrova_satellites_ui AND TARGET kestrova_editing_ui)
  add_executable(satellites_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/satellites/satellites_e2e_driver.cpp)
  target_link_libraries(satellites_e2e_driver PRIVATE kestrova_satellites_ui kestrova_editing_ui Qt6::Test)
  target_include_directories(satellites_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  set_target_properties(satellites_e2e_driver PROPERTIES
    AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/shell/ui;${CMAKE_SOURCE_DIR}/src/tools/satellites/ui")
  find_package(Python3 COMPONENTS Interpreter)
  find_program(KESTROVA_SATXML_XVFB Xvfb)
  if(Python3_Interpreter_FOUND AND KESTROVA_SATXML_XVFB)
    add_test(NAME satellites_e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_satellites.py
        --driver $<TARGET_FILE:satellites_e2e_driver>
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_satellites.png)
    set_tests_properties(satellites_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS "satxml" TIMEOUT 300)
  endif()
endif()

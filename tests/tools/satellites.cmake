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

# The window's own explanations: status-bar hints, entries of missing services and nested bouquets.
if(TARGET kestrova_editing_ui)
  add_executable(lists_test_ui_marks ${CMAKE_CURRENT_LIST_DIR}/test_ui_list_marks.cpp)
  target_link_libraries(lists_test_ui_marks PRIVATE kestrova_editing_ui Qt6::Test)
  target_include_directories(lists_test_ui_marks PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/shell
    ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(lists_test_ui_marks PRIVATE
    KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KESTROVA_REAL_SET="${KESTROVA_REAL_SET_DIR}")
  set_target_properties(lists_test_ui_marks PROPERTIES AUTOMOC ON)
  add_test(NAME lists_test_ui_marks COMMAND lists_test_ui_marks)
  set_tests_properties(lists_test_ui_marks PROPERTIES
    LABELS "lists;shell" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

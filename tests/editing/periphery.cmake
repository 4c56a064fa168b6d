# The bouquet clean-up, the satellite prefix and the hint texts over hand-made sets.
kestrova_add_gtest(test_periphery_editing
  LABELS periphery
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_bouquet_cleanup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_rich_hints.cpp
  LIBS kestrova_editing)

# The file info dialog and the hint panel on the offscreen platform.
if(TARGET kestrova_editing_ui)
  add_executable(periphery_test_ui ${CMAKE_CURRENT_LIST_DIR}/test_ui_periphery.cpp)
  target_link_libraries(periphery_test_ui PRIVATE kestrova_editing_ui Qt6::Test)
  set_target_properties(periphery_test_ui PROPERTIES AUTOMOC ON
    AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/shell/ui;${CMAKE_SOURCE_DIR}/src/editing/ui")
  target_compile_definitions(periphery_test_ui PRIVATE
    KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KESTROVA_SCREENSHOTS="${CMAKE_BINARY_DIR}/screenshots")
  add_test(NAME periphery_test_ui COMMAND periphery_test_ui)
  set_tests_properties(periphery_test_ui PROPERTIES LABELS "periphery" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 120)
endif()

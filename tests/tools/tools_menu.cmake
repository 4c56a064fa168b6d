# The Tools menu's satellites.xml, import and export entries in the program's window, on the
# offscreen platform.
if(TARGET kestrova_satellites_ui AND TARGET kestrova_exchange_ui AND TARGET kestrova_editing_ui)
  add_executable(tools_menu_test_ui ${CMAKE_CURRENT_LIST_DIR}/tools_menu/test_ui_tools_menu.cpp)
  target_link_libraries(tools_menu_test_ui PRIVATE kestrova_satellites_ui kestrova_exchange_ui kestrova_editing_ui
    Qt6::Test)
  target_include_directories(tools_menu_test_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/editing ${CMAKE_SOURCE_DIR}/tests/shell
    ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(tools_menu_test_ui PROPERTIES AUTOMOC ON
    AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/editing/ui;${CMAKE_SOURCE_DIR}/src/tools/exchange/ui")
  target_compile_definitions(tools_menu_test_ui PRIVATE KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KESTROVA_REAL_SET="${KESTROVA_REAL_SET_DIR}")
  add_test(NAME tools_menu_test_ui COMMAND tools_menu_test_ui)
  set_tests_properties(tools_menu_test_ui PROPERTIES LABELS "satxml;exports" ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;TZ=UTC" TIMEOUT 120)
endif()

# The import and export tools: the user bouquet import and the tab-separated exports with their
# re-import (core with a scripted person; the dialog on the offscreen platform).
kestrova_add_gtest(test_exchange_core
  LABELS exports
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/exchange/test_user_bouquet_import.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange/test_tab_export.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange/test_tab_reimport.cpp
  LIBS kestrova_exchange)

find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME exchange_golden_csv
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/exchange/check_exports.py
          ${CMAKE_CURRENT_LIST_DIR}/exchange/golden)
set_tests_properties(exchange_golden_csv PROPERTIES LABELS exports)

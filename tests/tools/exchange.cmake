# The import and export tools: the user bouquet import and the tab-separated exports with their
# re-import (core with a scripted person; the dialog on the offscreen platform).
kestrova_add_gtest(test_exchange_core
  LABELS exports
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/exchange/test_user_bouquet_import.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange/test_tab_export.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange/test_tab_reimport.cpp
  LIBS kestrova_exchange)
target_compile_definitions(test_exchange_core PRIVATE KESTROVA_EXCHANGE_TESTS="${CMAKE_CURRENT_LIST_DIR}/exchange")

# A spreadsheet-style reader (Python's csv module) takes the golden export files.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME exchange_golden_csv
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/exchange/check_exports.py
            ${CMAKE_CURRENT_LIST_DIR}/exchange/golden)
  set_tests_properties(exchange_golden_csv PROPERTIES LABELS exports)
endif()

# The dialog and the Qt side of the commands on the offscreen platform.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_exchange_ui)
  add_executable(exchange_test_ui ${CMAKE_CURRENT_LIST_DIR}/exchange/test_ui_exchange.cpp)
  target_link_libraries(exchange_test_ui PRIVATE kestrova_exchange_ui kestrova_testsupport Qt6::Test)
  set_target_properties(exchange_test_ui PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/tools/exchange/ui)
  add_test(NAME exchange_test_ui COMMAND exchange_test_ui)
  set_tests_properties(exchange_test_ui PROPERTIES LABELS exports ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 120)
endif()

# The user bouquet import through the Tools menu of the real program window under its own Xvfb.
if(TARGET kestrova_exchange_ui AND TARGET kestrova_editing_ui)
  add_executable(exports_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/exchange/exports_e2e_driver.cpp)
  target_link_libraries(exports_e2e_driver PRIVATE kestrova_exchange_ui kestrova_editing_ui Qt6::Test)
  target_include_directories(exports_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  set_target_properties(exports_e2e_driver PROPERTIES
    AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/shell/ui;${CMAKE_SOURCE_DIR}/src/tools/exchange/ui")
  find_package(Python3 COMPONENTS Interpreter)
  find_program(KESTROVA_EXPORTS_XVFB Xvfb)
  if(Python3_Interpreter_FOUND AND KESTROVA_EXPORTS_XVFB)
    add_test(NAME exports_e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_exports.py
        --driver $<TARGET_FILE:exports_e2e_driver>
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_exports.png)
    set_tests_properties(exports_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS "exports" TIMEOUT 300)
  endif()
endif()

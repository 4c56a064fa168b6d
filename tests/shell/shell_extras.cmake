# The version check, the message scan and the language-file editor's model; the small dialogs, the
# skins and the caption helpers on the offscreen platform.
kestrova_add_gtest(test_shell_extras LABELS shell shell-extras
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_version_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_message_scan.cpp
  LIBS kestrova_shell)
target_compile_definitions(test_shell_extras PRIVATE
  KESTROVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# Every message the code translates has its line in the shipped English.lng.
add_test(NAME shell_english_lng_complete
  COMMAND kestrova_message_scan --check ${CMAKE_SOURCE_DIR}/resources/English.lng ${CMAKE_SOURCE_DIR}/src)
set_tests_properties(shell_english_lng_complete PROPERTIES LABELS "shell;shell-extras")

if(KESTROVA_BUILD_GUI AND TARGET kestrova_shell_ui)
  add_executable(shell_extras_ui ${CMAKE_CURRENT_LIST_DIR}/extras_ui_test.cpp)
  target_link_libraries(shell_extras_ui PRIVATE kestrova_shell_ui Qt6::Test)
  set_target_properties(shell_extras_ui PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/shell/ui)
  add_test(NAME shell_extras_ui COMMAND shell_extras_ui)
  set_tests_properties(shell_extras_ui PROPERTIES LABELS "shell;shell-extras"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# The extras wired into the main window.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_shell_ui)
  add_executable(shell_extras_wiring ${CMAKE_CURRENT_LIST_DIR}/extras_wiring_test.cpp)
  target_link_libraries(shell_extras_wiring PRIVATE kestrova_shell_ui Qt6::Test)
  target_include_directories(shell_extras_wiring PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_test(NAME shell_extras_wiring COMMAND shell_extras_wiring)
  set_tests_properties(shell_extras_wiring PROPERTIES LABELS "shell;shell-extras"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# The extras in the real program under Xvfb: a skin chosen, the about box and the language tool.
find_package(Python3 COMPONENTS Interpreter)
find_program(KESTROVA_XVFB Xvfb)
if(KESTROVA_BUILD_GUI AND TARGET kestrova AND TARGET kestrova_editing_ui AND Python3_Interpreter_FOUND AND KESTROVA_XVFB)
  add_executable(extras_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/extras_e2e_driver.cpp)
  target_link_libraries(extras_e2e_driver PRIVATE kestrova_editing_ui kestrova_shell_ui Qt6::Test)
  target_include_directories(extras_e2e_driver PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_test(NAME shell_extras_e2e
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_extras.py
      --exe $<TARGET_FILE:extras_e2e_driver>
      --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_extras.png)
  set_tests_properties(shell_extras_e2e PROPERTIES LABELS "shell;shell-extras" TIMEOUT 180)
endif()

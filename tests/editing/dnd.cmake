# Drag and drop and the make-bouquet commands: the core over hand-made sets and saved fixtures.
kestrova_add_gtest(test_dnd_core
  LABELS dnd
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_dnd_core.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_make_bouquet.cpp
  LIBS kestrova_editing)

# The window with synthetic drag events on the offscreen platform, and one end-to-end drag with
# real mouse events under its own Xvfb display.
if(TARGET kestrova_editing_ui)
  function(kestrova_add_dnd_qtest name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE kestrova_editing_ui Qt6::Test)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/shell
      ${CMAKE_SOURCE_DIR}/tests/support)
    set_target_properties(${name} PROPERTIES
      AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/editing/ui")
    target_compile_definitions(${name} PRIVATE
      KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
      KESTROVA_REAL_SET="${KESTROVA_REAL_SET_DIR}")
  endfunction()

  kestrova_add_dnd_qtest(dnd_test_ui ${CMAKE_CURRENT_LIST_DIR}/test_ui_dnd.cpp)
  add_test(NAME dnd_test_ui COMMAND dnd_test_ui)
  set_tests_properties(dnd_test_ui PROPERTIES LABELS "dnd;lists" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 120)
endif()

if(TARGET kestrova_editing_ui)
  kestrova_add_dnd_qtest(dnd_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/dnd_e2e_driver.cpp)
  find_package(Python3 COMPONENTS Interpreter)
  find_program(KESTROVA_DND_XVFB Xvfb)
  find_program(KESTROVA_XDOTOOL xdotool)
  if(Python3_Interpreter_FOUND AND KESTROVA_DND_XVFB AND KESTROVA_XDOTOOL)
    add_test(NAME dnd_e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_dnd.py
        --driver $<TARGET_FILE:dnd_e2e_driver>
        --xdotool ${KESTROVA_XDOTOOL}
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_dnd.png)
    set_tests_properties(dnd_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS "dnd;lists" TIMEOUT 300)
  endif()
endif()

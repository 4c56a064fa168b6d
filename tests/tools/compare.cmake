# Set comparison and merge: the difference rows, the merge on the tables and in the saved files,
# the compare-mode read, the receiver comparison against the FTP peer, and the dialog.
kestrova_add_gtest(test_compare
  LABELS compare
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare/test_compare_rows.cpp
          ${CMAKE_CURRENT_LIST_DIR}/compare/test_compare_merge.cpp
          ${CMAKE_CURRENT_LIST_DIR}/compare/test_compare_receiver.cpp
  LIBS kestrova_compare kestrova_ftppeer)

if(TARGET kestrova_compare_ui)
  add_executable(test_compare_ui ${CMAKE_CURRENT_LIST_DIR}/compare/test_ui_compare.cpp)
  target_link_libraries(test_compare_ui PRIVATE kestrova_compare_ui kestrova_testsupport Qt6::Test)
  set_target_properties(test_compare_ui PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/tools/compare/ui)
  add_test(NAME test_compare_ui COMMAND test_compare_ui)
  set_tests_properties(test_compare_ui PROPERTIES
    LABELS "compare;ui" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# The comparison chosen from the Tools menu of the real window, under Xvfb.
if(TARGET kestrova_compare_ui)
  add_executable(compare_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/compare/compare_e2e_driver.cpp)
  target_link_libraries(compare_e2e_driver PRIVATE kestrova_compare_ui kestrova_editing_ui Qt6::Test)
  target_include_directories(compare_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  set_target_properties(compare_e2e_driver PROPERTIES AUTOUIC_SEARCH_PATHS
    "${CMAKE_SOURCE_DIR}/src/shell/ui;${CMAKE_SOURCE_DIR}/src/tools/compare/ui")
  find_package(Python3 COMPONENTS Interpreter)
  find_program(KESTROVA_COMPARE_XVFB Xvfb)
  if(Python3_Interpreter_FOUND AND KESTROVA_COMPARE_XVFB)
    add_test(NAME compare_e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_compare.py
        --driver $<TARGET_FILE:compare_e2e_driver>
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_compare.png)
    set_tests_properties(compare_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS compare TIMEOUT 180)
  endif()
endif()

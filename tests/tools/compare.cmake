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

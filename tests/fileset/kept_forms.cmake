kestrova_add_gtest(test_kept_forms
  LABELS fileset-db fileset
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_kept_forms.cpp)

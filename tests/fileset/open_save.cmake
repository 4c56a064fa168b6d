kestrova_add_gtest(test_open_save
  LABELS fileset
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_open_save.cpp)

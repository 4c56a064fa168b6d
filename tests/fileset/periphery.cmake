# The version switch, the file info list and the restores over copies of the fixture sets.
kestrova_add_gtest(test_periphery_fileset
  LABELS periphery
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_file_info.cpp)

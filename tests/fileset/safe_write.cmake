kestrova_add_gtest(test_safe_write
  LABELS fileset
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_safe_write.cpp ${CMAKE_CURRENT_LIST_DIR}/test_cleanup.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_satellite_names.cpp)

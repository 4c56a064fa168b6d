kestrova_add_gtest(test_save_threads
  LABELS fileset fileset-db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_save_threads.cpp)

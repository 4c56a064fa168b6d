kestrova_add_gtest(test_services_db
  LABELS fileset-db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_services_db.cpp)

kestrova_add_gtest(test_services_db_fuzz
  LABELS fileset-db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_services_db_fuzz.cpp)

kestrova_add_gtest(test_bouquet_files
  LABELS fileset
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_lockfile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_provider_bouquets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_user_bouquets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_alternatives.cpp)

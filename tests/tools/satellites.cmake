kestrova_add_gtest(test_satellites_update
  LABELS tools satxml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/satellites/test_update.cpp
  LIBS kestrova_satellites)

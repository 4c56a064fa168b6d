kestrova_add_gtest(test_satellites_xml
  LABELS fileset satxml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_satellites_xml.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_satellite_name_encoding.cpp)

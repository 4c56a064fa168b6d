kestrova_add_gtest(test_stream_entries
  LABELS iptv
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_stream_entries.cpp
  LIBS kestrova_editing)

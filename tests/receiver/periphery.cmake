# The video panel's programme hint against the web interface's stand-in.
kestrova_add_gtest(test_programme_hint
  LABELS periphery web
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_programme_hint.cpp
  LIBS kestrova_receiver kestrova_webpeers)

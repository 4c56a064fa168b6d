# Picons: names, the folder commands and the archive; the picon road of the send against the FTP
# peer and busybox telnetd; the display copies and the stream entry dialog on the offscreen platform.
kestrova_add_gtest(test_picons
  LABELS picons
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_picons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_picon_road.cpp
  LIBS kestrova_receiver kestrova_ftppeer kestrova_webpeers)

# Live streaming: the rules and the commands over a fake player, and the libvlc player against the
# stream stand-in of tests/peers (an MPEG-TS made with ffmpeg, served with basic authentication).
if(KESTROVA_PEER_PYTHON)
  set(KESTROVA_STREAM_PEER_PYTHON ${KESTROVA_PEER_PYTHON})
else()
  find_program(KESTROVA_STREAM_PEER_PYTHON python3 REQUIRED)
endif()

add_library(kestrova_streampeer STATIC ${CMAKE_CURRENT_LIST_DIR}/StreamPeer.cpp)
target_include_directories(kestrova_streampeer PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kestrova_streampeer PUBLIC kestrova_testsupport)
target_compile_definitions(kestrova_streampeer PUBLIC
  KESTROVA_STREAM_PEER_PYTHON="${KESTROVA_STREAM_PEER_PYTHON}"
  KESTROVA_STREAM_PEERS_DIR="${CMAKE_SOURCE_DIR}/tests/peers")

kestrova_add_gtest(test_stream
  LABELS stream
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_stream_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_stream_controller.cpp
  LIBS kestrova_stream kestrova_webpeers)

kestrova_add_gtest(test_stream_vlc
  LABELS stream vlc
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_vlc_player.cpp
  LIBS kestrova_stream kestrova_webpeers kestrova_streampeer)

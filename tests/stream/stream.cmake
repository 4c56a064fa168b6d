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
# libvlc's plugins leak when libvlc unloads them, out of reach of suppressions (their frames have no
# module left): under the sanitizers these tests look for memory errors only; the program's own
# leaks are looked for by the other tests.
if(KESTROVA_SANITIZE)
  set(vlc_env_file "${CMAKE_CURRENT_BINARY_DIR}/test_stream_vlc_env.cmake")
  file(WRITE "${vlc_env_file}"
    "if(DEFINED test_stream_vlc_TESTS)\n"
    "  set_tests_properties(\${test_stream_vlc_TESTS} PROPERTIES ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=0\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${vlc_env_file}")
endif()

# The main window's stream commands: a Qt Test program on the offscreen platform (the video as
# frames) against the web interface and stream stand-ins.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_stream_ui)
  add_executable(stream_test_ui ${CMAKE_CURRENT_LIST_DIR}/test_ui_stream.cpp)
  target_link_libraries(stream_test_ui PRIVATE kestrova_stream_ui kestrova_webpeers kestrova_streampeer Qt6::Test)
  target_include_directories(stream_test_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  add_test(NAME stream_test_ui COMMAND stream_test_ui)
  set_tests_properties(stream_test_ui PROPERTIES LABELS "stream;vlc" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 900)
  # It loads libvlc too: under the sanitizers it looks for memory errors only, as the player tests.
  if(KESTROVA_SANITIZE)
    set_property(TEST stream_test_ui APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()

# The real program under Xvfb (its start-up with a user's stream added): the video embedded in the
# main window's panel, with a screenshot.
if(KESTROVA_BUILD_GUI AND TARGET kestrova)
  find_program(KESTROVA_XVFB_STREAM Xvfb)
  if(KESTROVA_XVFB_STREAM)
    add_executable(stream_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/stream_e2e_driver.cpp)
    target_link_libraries(stream_e2e_driver PRIVATE kestrova_stream_ui kestrova_receiver_ui kestrova_editing_ui)
    target_include_directories(stream_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
    add_test(NAME stream_e2e
      COMMAND ${KESTROVA_STREAM_PEER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_stream.py
        --exe $<TARGET_FILE:stream_e2e_driver>
        --python ${KESTROVA_STREAM_PEER_PYTHON}
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_stream.png)
    set_tests_properties(stream_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS "stream;vlc" TIMEOUT 300)
  endif()
endif()

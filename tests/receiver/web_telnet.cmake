# The receiver's web interface client, the list reload and the telnet commands, against the web
# interface stand-in and busybox telnetd of tests/peers.
if(KESTROVA_PEER_PYTHON)
  set(KESTROVA_WEB_PEER_PYTHON ${KESTROVA_PEER_PYTHON})
else()
  find_program(KESTROVA_WEB_PEER_PYTHON python3 REQUIRED)
endif()
find_program(KESTROVA_BUSYBOX busybox PATHS /bin /usr/bin)
if(NOT KESTROVA_BUSYBOX)
  set(KESTROVA_BUSYBOX /bin/busybox)
endif()

add_library(kestrova_webpeers STATIC ${CMAKE_CURRENT_LIST_DIR}/WebTelnetPeers.cpp)
target_include_directories(kestrova_webpeers PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kestrova_webpeers PUBLIC kestrova_testsupport kestrova_receiver)
target_compile_definitions(kestrova_webpeers PUBLIC
  KESTROVA_WEB_PEER_PYTHON="${KESTROVA_WEB_PEER_PYTHON}"
  KESTROVA_WEB_PEERS_DIR="${CMAKE_CURRENT_LIST_DIR}/../peers"
  KESTROVA_BUSYBOX="${KESTROVA_BUSYBOX}")

kestrova_add_gtest(test_web
  LABELS web
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_web_core.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_web_peer.cpp
  LIBS kestrova_receiver kestrova_webpeers kestrova_ftppeer)

# The trust question for the receiver's HTTPS certificate through the web workers.
kestrova_add_gtest(test_web_trust
  LABELS "web;receiver"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_web_trust.cpp
  LIBS kestrova_receiver kestrova_webpeers kestrova_ftppeer)

kestrova_add_gtest(test_telnet
  LABELS telnet
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_telnet_dialogue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_telnet_busybox.cpp
  LIBS kestrova_receiver kestrova_webpeers)

# The main window's web commands: a Qt Test program on the offscreen platform against the web peer.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_receiver_ui)
  add_executable(receiver_test_ui_web ${CMAKE_CURRENT_LIST_DIR}/test_ui_web.cpp)
  target_link_libraries(receiver_test_ui_web PRIVATE kestrova_receiver_ui kestrova_webpeers kestrova_ftppeer Qt6::Test)
  target_include_directories(receiver_test_ui_web PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  add_test(NAME receiver_test_ui_web COMMAND receiver_test_ui_web)
  set_tests_properties(receiver_test_ui_web PROPERTIES LABELS "web;receiver;options" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 120)
endif()

# The active-service line of the real program under Xvfb, against the web peer.
if(KESTROVA_BUILD_GUI AND TARGET kestrova)
  find_program(KESTROVA_XVFB_WEB Xvfb)
  if(KESTROVA_XVFB_WEB)
    add_test(NAME receiver_e2e_web_active
      COMMAND ${KESTROVA_WEB_PEER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_web_active.py
        --exe $<TARGET_FILE:start_e2e_driver>
        --python ${KESTROVA_WEB_PEER_PYTHON}
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_web_active.png)
    set_tests_properties(receiver_e2e_web_active PROPERTIES SKIP_RETURN_CODE 77 LABELS web TIMEOUT 180)
  endif()
endif()

# A zap from the services list of the real program under Xvfb: the program's start-up with a
# user's click and zap key added, against the web peer.
if(KESTROVA_BUILD_GUI AND TARGET kestrova AND KESTROVA_XVFB_WEB)
  add_executable(web_zap_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/web_zap_e2e_driver.cpp)
  target_link_libraries(web_zap_e2e_driver PRIVATE kestrova_receiver_ui kestrova_editing_ui Qt6::Test)
  target_include_directories(web_zap_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  add_test(NAME receiver_e2e_web_zap
    COMMAND ${KESTROVA_WEB_PEER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_web_active.py
      --exe $<TARGET_FILE:web_zap_e2e_driver>
      --python ${KESTROVA_WEB_PEER_PYTHON}
      --fixture ${KESTROVA_REAL_SET_DIR}
      --zap-row 3
      --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_web_zap.png)
  set_tests_properties(receiver_e2e_web_zap PROPERTIES SKIP_RETURN_CODE 77 LABELS web TIMEOUT 180)
endif()

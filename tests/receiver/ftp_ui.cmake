# The FTP dialog and the main window's FTP commands: a Qt Test program on the offscreen platform
# against the FTP peer, and the end-to-end receive through the real program under Xvfb.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_receiver_ui)
  add_executable(receiver_test_ui_ftp ${CMAKE_CURRENT_LIST_DIR}/test_ui_ftp.cpp)
  target_link_libraries(receiver_test_ui_ftp PRIVATE kestrova_receiver_ui kestrova_ftppeer kestrova_webpeers Qt6::Test)
  target_include_directories(receiver_test_ui_ftp PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  set_target_properties(receiver_test_ui_ftp PROPERTIES
    AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/receiver/ui")
  add_test(NAME receiver_test_ui_ftp COMMAND receiver_test_ui_ftp)
  set_tests_properties(receiver_test_ui_ftp PROPERTIES LABELS ftp ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 120)

  find_program(KESTROVA_XVFB Xvfb)
  if(KESTROVA_XVFB AND TARGET kestrova)
    # The program's start-up with a user's receive added.
    add_executable(ftp_receive_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/ftp_receive_e2e_driver.cpp)
    target_link_libraries(ftp_receive_e2e_driver PRIVATE kestrova_receiver_ui kestrova_editing_ui)
    target_include_directories(ftp_receive_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
    set_target_properties(ftp_receive_e2e_driver PROPERTIES
      AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/receiver/ui")
    add_test(NAME receiver_e2e_ftp_receive
      COMMAND ${KESTROVA_PEER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_ftp_receive.py
        --exe $<TARGET_FILE:ftp_receive_e2e_driver>
        --python ${KESTROVA_PEER_PYTHON}
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_ftp_receive.png)
    set_tests_properties(receiver_e2e_ftp_receive PROPERTIES SKIP_RETURN_CODE 77 LABELS ftp TIMEOUT 180)

    # "Restart Enigma2" pressed in the FTP dialog of the real program, against busybox telnetd.
    find_program(KESTROVA_E2E_BUSYBOX busybox PATHS /bin /usr/bin)
    if(KESTROVA_E2E_BUSYBOX)
      add_executable(ftp_restart_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/ftp_restart_e2e_driver.cpp)
      target_link_libraries(ftp_restart_e2e_driver PRIVATE kestrova_receiver_ui kestrova_editing_ui)
      target_include_directories(ftp_restart_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
      set_target_properties(ftp_restart_e2e_driver PROPERTIES
        AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/shell/ui;${CMAKE_SOURCE_DIR}/src/receiver/ui")
      add_test(NAME receiver_e2e_ftp_restart
        COMMAND ${KESTROVA_PEER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_ftp_restart.py
          --exe $<TARGET_FILE:ftp_restart_e2e_driver>
          --python ${KESTROVA_PEER_PYTHON}
          --busybox ${KESTROVA_E2E_BUSYBOX}
          --fixture ${KESTROVA_REAL_SET_DIR}
          --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_ftp_restart.png)
      set_tests_properties(receiver_e2e_ftp_restart PROPERTIES SKIP_RETURN_CODE 77 LABELS "ftp;telnet" TIMEOUT 180)
    endif()
  endif()
endif()

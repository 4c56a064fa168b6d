# The FTP client, receive and send, against the receiver's FTP server of tests/peers.
# The peer needs a Python with pyftpdlib and pyOpenSSL (the system's, where another one comes first).
if(NOT KESTROVA_PEER_PYTHON)
  find_program(KESTROVA_PATH_PYTHON3 python3)
  foreach(candidate /usr/bin/python3 ${KESTROVA_PATH_PYTHON3})
    execute_process(COMMAND ${candidate} -c "import pyftpdlib, OpenSSL"
                    RESULT_VARIABLE peer_python_rc OUTPUT_QUIET ERROR_QUIET)
    if(peer_python_rc EQUAL 0)
      set(KESTROVA_PEER_PYTHON ${candidate} CACHE FILEPATH "Python that runs the test peers")
      break()
    endif()
  endforeach()
endif()
if(NOT KESTROVA_PEER_PYTHON)
  message(FATAL_ERROR "No python3 with pyftpdlib and pyOpenSSL for the FTP peer")
endif()

find_package(OpenSSL REQUIRED)
find_program(KESTROVA_VSFTPD vsftpd PATHS /usr/sbin /sbin)
if(NOT KESTROVA_VSFTPD)
  set(KESTROVA_VSFTPD /usr/sbin/vsftpd)
endif()
add_library(kestrova_ftppeer STATIC ${CMAKE_CURRENT_LIST_DIR}/FtpPeer.cpp ${CMAKE_CURRENT_LIST_DIR}/VsftpdPeer.cpp)
target_include_directories(kestrova_ftppeer PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kestrova_ftppeer PUBLIC kestrova_testsupport OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(kestrova_ftppeer PUBLIC
  KESTROVA_PEER_PYTHON="${KESTROVA_PEER_PYTHON}"
  KESTROVA_PEERS_DIR="${CMAKE_CURRENT_LIST_DIR}/../peers"
  KESTROVA_VSFTPD="${KESTROVA_VSFTPD}")

kestrova_add_gtest(test_ftp
  LABELS ftp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tls_trust.cpp ${CMAKE_CURRENT_LIST_DIR}/test_ftp_client.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_ftp_receive.cpp ${CMAKE_CURRENT_LIST_DIR}/test_ftp_send.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_ftp_names.cpp ${CMAKE_CURRENT_LIST_DIR}/test_ftp_vsftpd.cpp
  LIBS kestrova_receiver kestrova_ftppeer)

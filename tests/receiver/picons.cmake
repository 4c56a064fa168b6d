# Picons: names, the folder commands and the archive; the picon road of the send against the FTP
# peer and busybox telnetd; the display copies and the stream entry dialog on the offscreen platform.
kestrova_add_gtest(test_picons
  LABELS picons
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_picons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_picon_road.cpp
  LIBS kestrova_receiver kestrova_ftppeer kestrova_webpeers)

if(KESTROVA_BUILD_GUI AND TARGET kestrova_receiver_ui)
  add_executable(receiver_test_ui_picons ${CMAKE_CURRENT_LIST_DIR}/test_ui_picons.cpp)
  target_link_libraries(receiver_test_ui_picons PRIVATE kestrova_receiver_ui kestrova_testsupport Qt6::Test)
  set_target_properties(receiver_test_ui_picons PROPERTIES AUTOMOC ON
    AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/receiver/ui;${CMAKE_SOURCE_DIR}/src/shell/ui")
  add_test(NAME receiver_test_ui_picons COMMAND receiver_test_ui_picons)
  set_tests_properties(receiver_test_ui_picons PROPERTIES LABELS "picons;iptv"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)

  # The Lanczos-3 scaler against Pillow's LANCZOS on the same pictures.
  add_executable(picon_scale_tool ${CMAKE_CURRENT_LIST_DIR}/picon_scale_tool.cpp)
  target_link_libraries(picon_scale_tool PRIVATE kestrova_receiver_ui)
  # A Python with Pillow (the system's, where another one comes first).
  if(NOT KESTROVA_PILLOW_PYTHON)
    find_program(KESTROVA_PATH_PYTHON3 python3)
    foreach(candidate /usr/bin/python3 ${KESTROVA_PATH_PYTHON3})
      execute_process(COMMAND ${candidate} -c "import PIL"
                      RESULT_VARIABLE pil_python_rc OUTPUT_QUIET ERROR_QUIET)
      if(pil_python_rc EQUAL 0)
        set(KESTROVA_PILLOW_PYTHON ${candidate} CACHE FILEPATH "Python with Pillow for the scaler check")
        break()
      endif()
    endforeach()
  endif()
  if(KESTROVA_PILLOW_PYTHON)
    add_test(NAME receiver_picon_lanczos_pillow
      COMMAND ${KESTROVA_PILLOW_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/check_lanczos.py $<TARGET_FILE:picon_scale_tool>)
    set_tests_properties(receiver_picon_lanczos_pillow PROPERTIES LABELS picons SKIP_RETURN_CODE 77
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  endif()
endif()

# The IPTV, picon and periphery commands of the real window's menus and lists.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_receiver_ui)
  add_executable(receiver_test_ui_list_tools ${CMAKE_CURRENT_LIST_DIR}/test_ui_list_tools.cpp)
  target_link_libraries(receiver_test_ui_list_tools PRIVATE kestrova_receiver_ui kestrova_testsupport Qt6::Test)
  target_include_directories(receiver_test_ui_list_tools PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  set_target_properties(receiver_test_ui_list_tools PROPERTIES AUTOMOC ON)
  add_test(NAME receiver_test_ui_list_tools COMMAND receiver_test_ui_list_tools)
  set_tests_properties(receiver_test_ui_list_tools PROPERTIES LABELS "picons;iptv;periphery"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# A stream entry and a picon through the real program's dialogs, saved.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_receiver_ui AND TARGET kestrova)
  find_program(KESTROVA_PICONS_XVFB Xvfb)
  find_package(Python3 COMPONENTS Interpreter)
  if(KESTROVA_PICONS_XVFB AND Python3_Interpreter_FOUND)
    add_executable(iptv_picons_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/iptv_picons_e2e_driver.cpp)
    target_link_libraries(iptv_picons_e2e_driver PRIVATE kestrova_receiver_ui kestrova_editing_ui)
    target_include_directories(iptv_picons_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
    add_test(NAME iptv_picons_e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_iptv_picons.py
        --exe $<TARGET_FILE:iptv_picons_e2e_driver>
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_iptv_picons.png)
    set_tests_properties(iptv_picons_e2e PROPERTIES SKIP_RETURN_CODE 77 LABELS "iptv;picons" TIMEOUT 180)
  endif()
endif()

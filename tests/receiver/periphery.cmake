# The video panel's programme hint against the web interface's stand-in.
kestrova_add_gtest(test_programme_hint
  LABELS periphery web
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_programme_hint.cpp
  LIBS kestrova_receiver kestrova_webpeers)

# The same through the web worker and the Qt event loop.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_receiver_ui)
  add_executable(periphery_test_ui_video_hint ${CMAKE_CURRENT_LIST_DIR}/test_ui_video_hint.cpp)
  target_link_libraries(periphery_test_ui_video_hint PRIVATE kestrova_receiver_ui kestrova_webpeers Qt6::Test)
  set_target_properties(periphery_test_ui_video_hint PROPERTIES AUTOMOC ON
    AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/src/shell/ui")
  add_test(NAME periphery_test_ui_video_hint COMMAND periphery_test_ui_video_hint)
  set_tests_properties(periphery_test_ui_video_hint PROPERTIES LABELS "periphery;web"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

# The restore of a bouquet file from its backup through the File Info dialog of the real program.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_receiver_ui AND TARGET kestrova)
  find_program(KESTROVA_PERIPHERY_XVFB Xvfb)
  find_package(Python3 COMPONENTS Interpreter)
  if(KESTROVA_PERIPHERY_XVFB AND Python3_Interpreter_FOUND)
    add_executable(periphery_e2e_driver ${CMAKE_CURRENT_LIST_DIR}/periphery_e2e_driver.cpp)
    target_link_libraries(periphery_e2e_driver PRIVATE kestrova_receiver_ui kestrova_editing_ui)
    target_include_directories(periphery_e2e_driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
    add_test(NAME periphery_e2e_restore
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_periphery.py
        --exe $<TARGET_FILE:periphery_e2e_driver>
        --fixture ${KESTROVA_REAL_SET_DIR}
        --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_periphery.png)
    set_tests_properties(periphery_e2e_restore PROPERTIES SKIP_RETURN_CODE 77 LABELS periphery TIMEOUT 180)
  endif()
endif()

# The video panel's hint in the window against the web-interface stand-in, no stream playing.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_stream_ui)
  add_executable(stream_test_ui_video_hint ${CMAKE_CURRENT_LIST_DIR}/test_ui_video_hint_panel.cpp)
  target_link_libraries(stream_test_ui_video_hint PRIVATE kestrova_stream_ui kestrova_webpeers Qt6::Test)
  target_include_directories(stream_test_ui_video_hint PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  set_target_properties(stream_test_ui_video_hint PROPERTIES AUTOMOC ON)
  add_test(NAME stream_test_ui_video_hint COMMAND stream_test_ui_video_hint)
  set_tests_properties(stream_test_ui_video_hint PROPERTIES LABELS "periphery;web;shell"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()

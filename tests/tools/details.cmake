# The service details dialog and the transponder editor: core tests, and the dialogs on the
# offscreen platform when the window is built.
kestrova_add_gtest(test_details_core
  LABELS details
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/details/test_service_details.cpp
    ${CMAKE_CURRENT_LIST_DIR}/details/test_key_changes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/details/test_transponder_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/details/test_picon_names.cpp
  LIBS kestrova_details)
target_include_directories(test_details_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/details)

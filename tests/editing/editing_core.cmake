kestrova_add_gtest(test_editing_core
  LABELS lists
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_like_pattern.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_service_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_shown_bouquet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bouquet_tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_real_set.cpp
  LIBS kestrova_editing)

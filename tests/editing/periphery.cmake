# The bouquet clean-up, the satellite prefix and the hint texts over hand-made sets.
kestrova_add_gtest(test_periphery_editing
  LABELS periphery
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_bouquet_cleanup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_rich_hints.cpp
  LIBS kestrova_editing)

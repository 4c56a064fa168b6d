# Alternatives editing, markers and entry names: the core over hand-made sets and saved fixtures.
kestrova_add_gtest(test_alternatives_editing
  LABELS alternatives
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_alternatives.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_markers_names.cpp
  LIBS kestrova_editing)

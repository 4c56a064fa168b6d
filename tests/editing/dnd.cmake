# Drag and drop and the make-bouquet commands: the core over hand-made sets and saved fixtures.
kestrova_add_gtest(test_dnd_core
  LABELS dnd
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_dnd_core.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_make_bouquet.cpp
  LIBS kestrova_editing)

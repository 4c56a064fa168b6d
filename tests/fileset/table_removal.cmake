# Removing rows from the services and entry tables with their indexes kept in step.
kestrova_add_gtest(test_table_removal
  LABELS fileset-db edit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_table_removal.cpp
  LIBS kestrova_fileset)

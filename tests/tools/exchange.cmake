# The import and export tools: the user bouquet import and the tab-separated exports with their
# re-import (core with a scripted person; the dialog on the offscreen platform).
kestrova_add_gtest(test_exchange_core
  LABELS exports
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/exchange/test_user_bouquet_import.cpp
  LIBS kestrova_exchange)

# The shell core: settings, configuration, profiles, secrets, language files, log export.
kestrova_add_gtest(test_shell_core LABELS shell
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_profiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_secrets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_language.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_logexport.cpp
  LIBS kestrova_shell)

# The real keyring, in a private D-Bus session with its own keyring daemon; skipped when that
# cannot be started.
kestrova_add_gtest(test_shell_keyring LABELS shell keyring
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_keyring.cpp
  LIBS kestrova_shell)

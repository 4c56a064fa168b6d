kestrova_add_gtest(test_services_db
  LABELS fileset-db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_services_db.cpp)

kestrova_add_gtest(test_services_db_fuzz
  LABELS fileset-db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_services_db_fuzz.cpp)

# The round-trip tool is built with the benchmarks.
if(KESTROVA_BUILD_BENCH)
  set(KESTROVA_ROUNDTRIP_OUT ${CMAKE_CURRENT_BINARY_DIR}/roundtrip-out)
  file(MAKE_DIRECTORY ${KESTROVA_ROUNDTRIP_OUT})
  set(KESTROVA_DB_FIXTURES ${CMAKE_CURRENT_LIST_DIR}/../fixtures/servicesdb)
  add_test(NAME roundtrip_real_set
    COMMAND kestrova_roundtrip ${CMAKE_SOURCE_DIR}/../shared/fixtures/real-19e ${KESTROVA_ROUNDTRIP_OUT})
  add_test(NAME roundtrip_version2
    COMMAND kestrova_roundtrip ${KESTROVA_DB_FIXTURES}/tool-v2 ${KESTROVA_ROUNDTRIP_OUT})
  set_tests_properties(roundtrip_real_set roundtrip_version2 PROPERTIES
    LABELS fileset-db PASS_REGULAR_EXPRESSION "^0\n$")
  add_test(NAME roundtrip_refused_database
    COMMAND kestrova_roundtrip ${KESTROVA_DB_FIXTURES}/tool-refused ${KESTROVA_ROUNDTRIP_OUT})
  add_test(NAME roundtrip_missing_database
    COMMAND kestrova_roundtrip ${KESTROVA_DB_FIXTURES} ${KESTROVA_ROUNDTRIP_OUT})
  add_test(NAME roundtrip_missing_output
    COMMAND kestrova_roundtrip ${KESTROVA_DB_FIXTURES}/tool-v2 ${KESTROVA_ROUNDTRIP_OUT}/none)
  set_tests_properties(roundtrip_refused_database roundtrip_missing_database roundtrip_missing_output PROPERTIES
    LABELS fileset-db WILL_FAIL TRUE)
endif()

kestrova_add_gtest(test_services_db
  LABELS fileset-db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_services_db.cpp)

kestrova_add_gtest(test_services_db_fuzz
  LABELS fileset-db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_services_db_fuzz.cpp)

# The round-trip tool is built with the benchmarks. Each run saves into a folder of its own.
if(KESTROVA_BUILD_BENCH)
  set(KESTROVA_ROUNDTRIP_OUT ${CMAKE_CURRENT_BINARY_DIR}/roundtrip-out)
  foreach(run real v2 v3 v4)
    file(MAKE_DIRECTORY ${KESTROVA_ROUNDTRIP_OUT}/${run})
  endforeach()
  set(KESTROVA_DB_FIXTURES ${CMAKE_CURRENT_LIST_DIR}/../fixtures/servicesdb)
  set(KESTROVA_SET_FIXTURES ${CMAKE_CURRENT_LIST_DIR}/../fixtures)
  # Skipped (77) without the real set.
  add_test(NAME roundtrip_real_set
    COMMAND sh -c "test -f \"$0/lamedb\" || { echo \"SKIP: no receiver set at $0: set KESTROVA_REAL_SET\"; exit 77; }; exec \"$1\" \"$0\" \"$2\""
      ${KESTROVA_REAL_SET_DIR} $<TARGET_FILE:kestrova_roundtrip> ${KESTROVA_ROUNDTRIP_OUT}/real)
  set_tests_properties(roundtrip_real_set PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME roundtrip_version2
    COMMAND kestrova_roundtrip ${KESTROVA_SET_FIXTURES}/v2 ${KESTROVA_ROUNDTRIP_OUT}/v2)
  add_test(NAME roundtrip_version3
    COMMAND kestrova_roundtrip ${KESTROVA_SET_FIXTURES}/v3 ${KESTROVA_ROUNDTRIP_OUT}/v3)
  add_test(NAME roundtrip_version4
    COMMAND kestrova_roundtrip ${KESTROVA_SET_FIXTURES}/v4 ${KESTROVA_ROUNDTRIP_OUT}/v4)
  set_tests_properties(roundtrip_real_set roundtrip_version2 roundtrip_version3 roundtrip_version4 PROPERTIES
    LABELS "fileset-db;fileset" PASS_REGULAR_EXPRESSION "^services: 0\nbouquets: 0\ntv: 0\nradio: 0\n$")
  add_test(NAME roundtrip_refused_database
    COMMAND kestrova_roundtrip ${KESTROVA_DB_FIXTURES}/tool-refused ${KESTROVA_ROUNDTRIP_OUT}/v4)
  add_test(NAME roundtrip_missing_database
    COMMAND kestrova_roundtrip ${KESTROVA_DB_FIXTURES} ${KESTROVA_ROUNDTRIP_OUT}/v4)
  set_tests_properties(roundtrip_refused_database roundtrip_missing_database PROPERTIES
    LABELS "fileset-db;fileset" WILL_FAIL TRUE)
  # A missing output folder is made (a fresh one at each run).
  add_test(NAME roundtrip_missing_output
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KESTROVA_ROUNDTRIP_OUT}/made)
  add_test(NAME roundtrip_makes_output
    COMMAND kestrova_roundtrip ${KESTROVA_SET_FIXTURES}/v4 ${KESTROVA_ROUNDTRIP_OUT}/made/set)
  set_tests_properties(roundtrip_missing_output PROPERTIES FIXTURES_SETUP roundtrip_made LABELS "fileset-db;fileset")
  set_tests_properties(roundtrip_makes_output PROPERTIES FIXTURES_REQUIRED roundtrip_made
    LABELS "fileset-db;fileset" PASS_REGULAR_EXPRESSION "^services: 0\nbouquets: 0\ntv: 0\nradio: 0\n$")
endif()

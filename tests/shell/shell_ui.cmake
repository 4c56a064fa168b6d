# Qt Test programs of the program window, run on the offscreen platform; one end-to-end test
# starts the real program under its own Xvfb display.
if(KESTROVA_BUILD_GUI AND TARGET kestrova_shell_ui)
function(kestrova_add_qtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE kestrova_shell_ui Qt6::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # Tests reach into the forms by the same generated headers.
  target_compile_definitions(${name} PRIVATE
    KESTROVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KESTROVA_REAL_SET="${KESTROVA_REAL_SET_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS shell ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

file(GLOB KESTROVA_UI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_ui_*.cpp)
foreach(source ${KESTROVA_UI_TESTS})
  get_filename_component(test_name ${source} NAME_WE)
  kestrova_add_qtest(shell_${test_name} ${source})
endforeach()

# The program's start-up as src/app/main.cpp makes it, with the state report of the end-to-end runs.
add_executable(start_e2e_driver ${CMAKE_CURRENT_SOURCE_DIR}/start_e2e_driver.cpp)
target_link_libraries(start_e2e_driver PRIVATE kestrova_parts)
target_include_directories(start_e2e_driver PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

find_package(Python3 COMPONENTS Interpreter)
find_program(KESTROVA_XVFB Xvfb)
if(Python3_Interpreter_FOUND AND KESTROVA_XVFB)
  add_test(NAME shell_e2e_start
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/peers/e2e_start.py
      --exe $<TARGET_FILE:start_e2e_driver>
      --fixture ${KESTROVA_REAL_SET_DIR}
      --screenshot ${CMAKE_BINARY_DIR}/screenshots/e2e_start.png)
  set_tests_properties(shell_e2e_start PROPERTIES SKIP_RETURN_CODE 77 LABELS shell TIMEOUT 180)
endif()
endif()

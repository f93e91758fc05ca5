# Shared build rules. A library folder holds one folder per area; each area holds
# headers, sources and tests side by side: x.h, x.cpp, x_test.cpp. Sources are
# found by pattern, so adding a file needs no edit here.

function(zarnik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# zarnik_library(<name> [DEPS libs...] [TEST_DEPS libs...])
#   Builds the folder's *.cpp (but *_test.cpp) into a static library and its
#   *_test.cpp files into <name>_tests, registered with CTest.
function(zarnik_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zarnik_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY ZARNIK_LIBRARIES ${name})

  if(ZARNIK_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(tests)
      add_executable(${name}_tests ${tests})
      target_link_libraries(${name}_tests PRIVATE ${name} zarnik_testsupport ${ARG_TEST_DEPS}
        GTest::gtest_main GTest::gmock)
      zarnik_warnings(${name}_tests)
      gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "ZARNIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    endif()
  endif()
endfunction()

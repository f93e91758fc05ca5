# Shared build rules. A library folder holds one folder per area; each area holds
# headers, sources and tests side by side: x.h, x.cpp, x_test.cpp. Sources are
# found by pattern, so adding a file needs no edit here.

function(zarnik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ZARNIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # g++ 12 at -O3 (Release) reports overlaps that cannot happen inside
    # inlined std::string copies (GCC bug 105329), and engaged flags of nested
    # std::optional values "maybe used uninitialized" (GCC bug 105562); they
    # stay warnings there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE
        $<$<CONFIG:Release>:-Wno-error=restrict> $<$<CONFIG:Release>:-Wno-error=maybe-uninitialized>)
    endif()
  endif()
endfunction()

# zarnik_network_build(<library folders...>)
#   Generates zarnik_network_build.h at build time: the digest of every source
#   of the given folders (tests left out) and of the build flags. The target
#   zarnik_network_build regenerates it whenever one of them changes.
function(zarnik_network_build)
  set(sources)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${dir})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.hpp
        ${PROJECT_SOURCE_DIR}/${dir}/*.inc ${PROJECT_SOURCE_DIR}/${dir}/*.cpp
        ${PROJECT_SOURCE_DIR}/${dir}/*.c ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      list(FILTER found EXCLUDE REGEX "(_test\\.(cpp|h)|/tools/.*)$")
      list(APPEND sources ${found})
    endif()
  endforeach()
  list(APPEND sources ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${PROJECT_SOURCE_DIR}/cmake/ZarnikLibrary.cmake)
  list(SORT sources)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  get_directory_property(options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  get_directory_property(definitions DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_DEFINITIONS)
  set(flags "compiler ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}
c-compiler ${CMAKE_C_COMPILER_ID} ${CMAKE_C_COMPILER_VERSION}
standard ${CMAKE_CXX_STANDARD}
system ${CMAKE_SYSTEM_PROCESSOR}
flags ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}
c-flags ${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${type}}
options ${options}
definitions ${definitions}
")
  set(dir ${PROJECT_BINARY_DIR}/network_build)
  string(REPLACE ";" "\n" source_lines "${sources}")
  file(CONFIGURE OUTPUT ${dir}/sources.txt CONTENT "${source_lines}\n" @ONLY)
  file(CONFIGURE OUTPUT ${dir}/flags.txt CONTENT "${flags}" @ONLY)
  set(header ${PROJECT_BINARY_DIR}/generated/zarnik_network_build.h)
  add_custom_command(OUTPUT ${dir}/stamp
    BYPRODUCTS ${header}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${PROJECT_SOURCE_DIR} -DSOURCE_LIST=${dir}/sources.txt
      -DFLAGS_FILE=${dir}/flags.txt -DOUTPUT=${header} -P ${PROJECT_SOURCE_DIR}/cmake/network_build.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${dir}/stamp
    DEPENDS ${sources} ${dir}/sources.txt ${dir}/flags.txt ${PROJECT_SOURCE_DIR}/cmake/network_build.cmake
    COMMENT "Deriving the network build digest"
    VERBATIM)
  add_custom_target(zarnik_network_build DEPENDS ${dir}/stamp)
endfunction()

# zarnik_library(<name> [DEPS libs...] [TEST_DEPS libs...])
#   Builds the folder's *.cpp (but *_test.cpp) into a static library and its
#   *_test.cpp files into <name>_tests, registered with CTest.
function(zarnik_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  # tools/ holds programs that regenerate or measure tables; never library code.
  list(FILTER srcs EXCLUDE REGEX "/tools/")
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
        zarnik_test_main)
      zarnik_warnings(${name}_tests)
      gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "ZARNIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    endif()
  endif()
endfunction()

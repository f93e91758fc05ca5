# Computes the network build digest: SHA-256 over the contents of every source
# that can change simulation results, and the flags they are compiled with.
# Two builds accept each other as peers only when this digest matches, so it
# must change exactly when one of those inputs changes.
#
# Run at build time as a script:
#   cmake -DSOURCE_ROOT=<dir> -DSOURCE_LIST=<file> -DFLAGS_FILE=<file> -DOUTPUT=<header> -P network_build.cmake
# SOURCE_LIST holds one absolute path a line; FLAGS_FILE holds the build flags.
# The header is rewritten only when the digest changes, so an unchanged digest
# recompiles nothing.

foreach(var SOURCE_ROOT SOURCE_LIST FLAGS_FILE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "network_build.cmake: ${var} is not set")
  endif()
endforeach()

file(STRINGS "${SOURCE_LIST}" sources)
list(SORT sources)
file(READ "${FLAGS_FILE}" flags)
set(manifest "flags\n${flags}\n")
foreach(src IN LISTS sources)
  if(NOT EXISTS "${src}")
    message(FATAL_ERROR "network_build.cmake: source ${src} is missing")
  endif()
  file(SHA256 "${src}" digest)
  file(RELATIVE_PATH rel "${SOURCE_ROOT}" "${src}")
  string(APPEND manifest "${rel} ${digest}\n")
endforeach()
string(SHA256 network_build "${manifest}")

set(text "#pragma once\n// Generated at build time from the simulation's sources and build flags.\n#define ZARNIK_NETWORK_BUILD \"${network_build}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")

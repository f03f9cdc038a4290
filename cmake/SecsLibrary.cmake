# secs_shared_library(<Name> EXPORTS <file.map> [SOURCES ...] [LINK ...])
# Builds lib<Name>.so that exports exactly the names in its version script.
function(secs_shared_library name)
  cmake_parse_arguments(ARG "" "EXPORTS" "SOURCES;LINK" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${ARG_EXPORTS}" "LINKER:--no-undefined")
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${ARG_EXPORTS})
endfunction()

# secs_test(<target> SOURCES ... [LINK ...] [LABELS ...])
# A GoogleTest program whose cases ctest runs one by one.
include(GoogleTest)
function(secs_test target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINK;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()

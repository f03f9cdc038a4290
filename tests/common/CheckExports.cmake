# Compares the defined dynamic symbols of LIBRARY (as `nm -D --defined-only`
# lists them) with the names in EXPECTED_FILE, one a line.
# cmake -DNM=<nm> -DLIBRARY=<lib.so> -DEXPECTED_FILE=<file> -P CheckExports.cmake
foreach(var NM LIBRARY EXPECTED_FILE)
  if(NOT ${var})
    message(FATAL_ERROR "CheckExports: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${errors}")
endif()

# Each line is "<address> <type> <name>[@version]".
string(REPLACE "\n" ";" lines "${listing}")
set(actual "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* +[A-Za-z] +([^ @]+)")
    list(APPEND actual "${CMAKE_MATCH_1}")
  endif()
endforeach()

file(STRINGS ${EXPECTED_FILE} expected)
list(REMOVE_ITEM expected "")
list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
  set(extra ${actual})
  set(missing ${expected})
  if(expected)
    list(REMOVE_ITEM extra ${expected})
  endif()
  if(actual)
    list(REMOVE_ITEM missing ${actual})
  endif()
  message(FATAL_ERROR "Exports of ${LIBRARY} differ from ${EXPECTED_FILE}\n"
    "  not expected: ${extra}\n  missing: ${missing}")
endif()
list(LENGTH actual count)
message(STATUS "${LIBRARY}: ${count} exports as expected")

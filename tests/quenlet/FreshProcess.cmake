# Copies libQuenlet.so and libCommon.so into a folder that holds nothing
# else and runs PROGRAM on the copy with LD_LIBRARY_PATH unset.
# cmake -DPROGRAM=<exe> -DQUENLET=<so> -DCOMMON=<so> -DFOLDER=<dir> -P FreshProcess.cmake
foreach(var PROGRAM QUENLET COMMON FOLDER)
  if(NOT ${var})
    message(FATAL_ERROR "FreshProcess: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
file(COPY ${QUENLET} ${COMMON} DESTINATION ${FOLDER} FOLLOW_SYMLINK_CHAIN)
file(GLOB contents ${FOLDER}/*)
list(LENGTH contents count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "FreshProcess: ${FOLDER} holds ${contents}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${PROGRAM} ${FOLDER}/libQuenlet.so
  RESULT_VARIABLE result)
file(REMOVE_RECURSE ${FOLDER})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "FreshProcess: ${PROGRAM} failed (${result})")
endif()

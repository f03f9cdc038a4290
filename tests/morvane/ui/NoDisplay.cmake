# Morvane without any graphical display: one line saying so, and a non-zero
# exit, not the platform's list of plug-ins.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
          --unset=QT_QPA_PLATFORM ${PROGRAM}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 30)
if(result EQUAL 0)
  message(FATAL_ERROR "Morvane exited with 0 without a display")
endif()
string(STRIP "${err}" err)
if(NOT err MATCHES "graphical display" OR err MATCHES "\n" OR NOT out STREQUAL "")
  message(FATAL_ERROR "unexpected output: [${out}] [${err}]")
endif()

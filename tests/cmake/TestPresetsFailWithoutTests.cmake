# Every test preset fails when it runs no test, as when its build folder was never made: each runs
# against a copy of the presets in a scratch folder that holds no build.
# Arguments: -DCTEST=<ctest> -DSOURCE_DIR=<repository> -DSCRATCH_DIR=<folder to use>.
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${SCRATCH_DIR}")
file(COPY "${SOURCE_DIR}/CMakePresets.json" DESTINATION "${SCRATCH_DIR}")
file(READ "${SOURCE_DIR}/CMakePresets.json" presets)
string(JSON count LENGTH "${presets}" testPresets)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON preset GET "${presets}" testPresets ${index} name)
  execute_process(COMMAND "${CTEST}" --preset ${preset} WORKING_DIRECTORY "${SCRATCH_DIR}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "No tests were found" found)
  if(status EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "ctest --preset ${preset} without a build exited with ${status}:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH_DIR}")

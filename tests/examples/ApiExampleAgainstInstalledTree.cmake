# Installs the build tree into a fresh prefix, builds examples/api there through
# find_package(Ryx) alone, runs it into a page file, converts that to PDF and checks the text,
# including the value its expression variable computed.
#
# Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, BUILD_TYPE, CXX_COMPILER, CXX_FLAGS and
# EXE_LINKER_FLAGS (those of the build tree, so that a sanitizer build links), RYX (the ryx
# program).

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

run_step("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed lib/cmake/Ryx/RyxConfig.cmake include/ryx/ryxcore/report/JexRep.h)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "the installed tree lacks ${installed}")
  endif()
endforeach()

# Only the installed tree: no path into the source or build tree.
run_step("configuring examples/api" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/api
         -B ${WORK_DIR}/build -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
         -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
         "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
run_step("building examples/api" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

# The fonts' process-lifetime allocations are not leaks of the program: the test programs suppress
# them, the example does not, so a sanitizer build checks it without leak detection.
run_step("running the api example" ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
         ${WORK_DIR}/build/api-report ${WORK_DIR}/api.ryx)
if(NOT step_output MATCHES "api.ryx")
  message(FATAL_ERROR "the api example did not say where its page file is:\n${step_output}")
endif()
run_step("converting its page file" ${RYX} convert ${WORK_DIR}/api.ryx ${WORK_DIR}/api.pdf)
run_step("reading the PDF" pdftotext -layout ${WORK_DIR}/api.pdf -)
# The expression variable's value: quantity x unit price of each line, and their total.
foreach(expected "Order lines" "Pencil" "12" "0.45" "5.40" "Total" "70.80")
  string(FIND "${step_output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the PDF lacks \"${expected}\":\n${step_output}")
  endif()
endforeach()
message(STATUS "api example built against ${prefix} and ran")

# Installs the build tree into a fresh prefix and uses it as an application would:
# - the installed tree holds the package files, no test double, no designer host header, and
#   libraries without debug information; the component "debug" adds them with it in
#   lib/ryx/debug, which a program links with RYX_DEBUG_ARCHIVES; the package names no absolute
#   path of this machine's outside libraries and no private include folder;
# - examples/api, whose CMake project names no C++ standard, builds through find_package(Ryx)
#   alone and runs: a page file (converted to PDF and read back, with its group subtotals and
#   total), a PDF through the built-in PDF printer, the same printer without a file name and
#   without a display (the report's name, then the next free one, each within seconds), a
#   report whose title label was deleted with `delete`, the lines from an SQLite database, a
#   form file whose handler the program supplies, the README's minimal report with "Page n of
#   m", and two of those at once on two worker threads;
# - reports that cannot run end within seconds with the cause and write nothing: a missing
#   database, a statement the database refuses, the default prompt without a display, a page
#   without a data source;
# - the same program builds with pkg-config alone (ryx.pc, which carries C++20) and runs;
# - the code of the README's chapter "Reports in code" is the program's own (so it compiles).
#
# Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, BUILD_TYPE, CXX_COMPILER, CXX_FLAGS and
# EXE_LINKER_FLAGS (those of the build tree, so that a sanitizer build links), RYX (the ryx
# program), PYTHON (python3).
cmake_minimum_required(VERSION 3.25)

# Runs a command that must succeed; its output is left in step_output.
function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 600)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_text what text)
  foreach(expected IN LISTS ARGN)
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what} lacks \"${expected}\":\n${text}")
    endif()
  endforeach()
endfunction()

# Every C++ block of the README is a piece of examples/api/main.cpp (indentation aside).
file(READ ${SOURCE_DIR}/README.md readme)
file(READ ${SOURCE_DIR}/examples/api/main.cpp program)
string(REGEX REPLACE "\n[ ]+" "\n" program "${program}")
set(blocks 0)
while(TRUE)
  string(FIND "${readme}" "```cpp\n" start)
  if(start EQUAL -1)
    break()
  endif()
  math(EXPR start "${start} + 7")
  string(SUBSTRING "${readme}" ${start} -1 readme)
  string(FIND "${readme}" "```" end)
  string(SUBSTRING "${readme}" 0 ${end} block)
  string(SUBSTRING "${readme}" ${end} -1 readme)
  string(REGEX REPLACE "\n[ ]+" "\n" block "\n${block}")
  string(FIND "${program}" "${block}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md shows code that examples/api/main.cpp does not hold:${block}")
  endif()
  math(EXPR blocks "${blocks} + 1")
endwhile()
if(blocks LESS 6)
  message(FATAL_ERROR "README.md shows ${blocks} blocks of the api example, not 6 or more")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

run_step("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed lib/cmake/Ryx/RyxConfig.cmake include/ryx/ryxcore/report/JexRep.h
                  lib/pkgconfig/ryx.pc)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "the installed tree lacks ${installed}")
  endif()
endforeach()
if(EXISTS ${prefix}/lib/ryx/debug)
  message(FATAL_ERROR "the default installation holds the debug archives")
endif()

# No test double and no header of the designer host, by name or by what it declares; no header
# that names (in its text) a header that is not installed.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include/ryx ${prefix}/include/ryx/*.h)
set(header_names)
foreach(header IN LISTS headers)
  get_filename_component(name ${header} NAME)
  list(APPEND header_names ${name})
endforeach()
foreach(header IN LISTS headers)
  file(READ ${prefix}/include/ryx/${header} text)
  string(REGEX MATCHALL "[A-Za-z0-9_]+\\.h[^A-Za-z0-9_;]" named "${text}")
  foreach(name IN LISTS named)
    string(REGEX REPLACE ".$" "" name "${name}")
    if(NOT name IN_LIST header_names)
      message(FATAL_ERROR "${header} names ${name}, which is not installed")
    endif()
  endforeach()
endforeach()
foreach(header IN LISTS headers)
  if(header MATCHES "(ScriptedPrinter|ScriptedUiServices|RecordingDC|FixedFontService)\\.h$|^platform/designer/")
    message(FATAL_ERROR "the installed tree holds the internal header ${header}")
  endif()
  file(STRINGS ${prefix}/include/ryx/${header} doubles
       REGEX "TScriptedUiServices|TScriptedPrinterBackend|CreateFixedFontService|\\.cpp\\)")
  if(doubles)
    message(FATAL_ERROR "${header} declares a test double or points to a source file:\n${doubles}")
  endif()
  # What it includes of the library is installed too.
  file(STRINGS ${prefix}/include/ryx/${header} includes REGEX "^#include \"(platform|ryxcore)/")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" included "${include}")
    if(NOT EXISTS ${prefix}/include/ryx/${included})
      message(FATAL_ERROR "${header} includes ${included}, which is not installed")
    endif()
  endforeach()
endforeach()

# The package finds the outside libraries on the consumer's machine.
file(GLOB package_files ${prefix}/lib/cmake/Ryx/*.cmake)
foreach(package_file IN LISTS package_files)
  file(STRINGS ${package_file} absolute REGEX "libcups|/usr/include/postgresql|/usr/lib/")
  if(absolute)
    message(FATAL_ERROR "${package_file} names this machine's files:\n${absolute}")
  endif()
endforeach()
file(READ ${prefix}/lib/cmake/Ryx/RyxConfig.cmake config)
expect_text("RyxConfig.cmake" "${config}" "find_dependency(Qt6" "find_dependency(Cups)")

# Release archives carry no debug information.
file(GLOB archives ${prefix}/lib/ryx/*.a)
foreach(archive IN LISTS archives)
  run_step("reading ${archive}" readelf -S --wide ${archive})
  if(step_output MATCHES "\\.debug_info")
    message(FATAL_ERROR "${archive} keeps its debug information")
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
set(api ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${WORK_DIR}/build/api-report)

run_step("running the api example" ${api} ${WORK_DIR}/api.ryx)
expect_text("the api example's output" "${step_output}" "api.ryx")
run_step("converting its page file" ${RYX} convert ${WORK_DIR}/api.ryx ${WORK_DIR}/api.pdf)
run_step("reading the PDF" pdftotext -layout ${WORK_DIR}/api.pdf -)
# The expression variable's value (quantity x unit price), the subtotals of the categories and
# the total.
set(order_texts "Order lines" "Pencil" "12" "0.45" "5.40" "Writing" "Subtotal" "36.00" "8.90"
                "Total" "70.80")
expect_text("the page file's PDF" "${step_output}" ${order_texts})

run_step("running the api example into a PDF" ${api} ${WORK_DIR}/direct.pdf)
run_step("reading the direct PDF" pdftotext -layout ${WORK_DIR}/direct.pdf -)
expect_text("the direct PDF" "${step_output}" ${order_texts})

# The "PDF" printer with no file name and no display: the file is named after the report, in the
# current folder, and a second run takes the next free name; no question waits for an answer.
set(printed ${WORK_DIR}/printed)
file(MAKE_DIRECTORY ${printed})
foreach(expected "Order lines.pdf" "Order lines (2).pdf")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${api} --printer PDF
                  WORKING_DIRECTORY ${printed} RESULT_VARIABLE result OUTPUT_VARIABLE out_text
                  ERROR_VARIABLE err TIMEOUT 30)
  if(NOT result EQUAL 0 OR NOT EXISTS "${printed}/${expected}")
    message(FATAL_ERROR "the PDF printer without a file name did not write ${expected} "
                        "(${result}):\n${out_text}\n${err}")
  endif()
  expect_text("the printer's receipt" "${out_text}" "${printed}/${expected}")
  run_step("reading ${expected}" pdftotext -layout "${printed}/${expected}" -)
  expect_text("${expected}" "${step_output}" ${order_texts})
endforeach()

# A label deleted with `delete` before the run: the report prints without it.
run_step("running without the title label" ${api} --untitled ${WORK_DIR}/untitled.pdf)
run_step("reading the untitled PDF" pdftotext -layout ${WORK_DIR}/untitled.pdf -)
expect_text("the untitled PDF" "${step_output}" "Subtotal" "70.80")
if(step_output MATCHES "Order lines")
  message(FATAL_ERROR "the deleted title label still printed:\n${step_output}")
endif()

# The same lines from an SQLite database.
set(shop ${WORK_DIR}/shop.db)
run_step("making the order database" ${PYTHON} -c "
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('CREATE TABLE OrderLines(Category TEXT, Item TEXT, Quantity INTEGER, UnitPrice REAL)')
c.executemany('INSERT INTO OrderLines VALUES (?, ?, ?, ?)', [
    ('Desk', 'Stapler', 2, 12.95), ('Paper', 'Notebook', 5, 2.80),
    ('Paper', 'Folder', 20, 1.10), ('Writing', 'Pencil', 12, 0.45),
    ('Writing', 'Eraser', 10, 0.35)])
c.commit()" ${shop})
run_step("running the api example over SQLite" ${api} --sqlite ${shop} ${WORK_DIR}/sql.pdf)
run_step("reading the SQL PDF" pdftotext -layout ${WORK_DIR}/sql.pdf -)
expect_text("the SQL PDF" "${step_output}" ${order_texts})

# A form file whose handler (PageOfPages) the program supplies.
run_step("making the example forms" ${PYTHON} ${SOURCE_DIR}/examples/make-examples.py
         ${WORK_DIR}/forms --rows 40)
run_step("running a form file" ${api} --form ${WORK_DIR}/forms/grouped-list.form
         ${WORK_DIR}/form.ryx)
run_step("converting the form's page file" ${RYX} convert ${WORK_DIR}/form.ryx
         ${WORK_DIR}/form.pdf)
run_step("reading the form's PDF" pdftotext -layout ${WORK_DIR}/form.pdf -)
expect_text("the form's PDF" "${step_output}" "Page 1 of")

# The README's whole minimal report: "Page n of m" in the page footer, the total under the rows.
run_step("running the minimal report" ${api} --minimal 60 ${WORK_DIR}/minimal.ryx)
run_step("converting the minimal report" ${RYX} convert ${WORK_DIR}/minimal.ryx
         ${WORK_DIR}/minimal.pdf)
run_step("reading the minimal report" pdftotext -layout ${WORK_DIR}/minimal.pdf -)
expect_text("the minimal report" "${step_output}" "Page 1 of 2" "Page 2 of 2" "1,830.00")

# Two of them at once on two worker threads: each makes its own pages and total.
run_step("running two reports on two threads" ${api} --threads ${WORK_DIR}/threads.ryx)
foreach(case "1|Page 1 of 1|820.00" "2|Page 2 of 2|3,240.00")
  string(REPLACE "|" ";" parts "${case}")
  list(POP_FRONT parts i)
  run_step("converting thread ${i}'s report" ${RYX} convert ${WORK_DIR}/threads-${i}.ryx
           ${WORK_DIR}/threads-${i}.pdf)
  run_step("reading thread ${i}'s report" pdftotext -layout ${WORK_DIR}/threads-${i}.pdf -)
  expect_text("thread ${i}'s report" "${step_output}" ${parts})
endforeach()

# Runs that fail: each ends within seconds (a wait for an answer would hit the timeout), exits
# with 1, names its cause and writes nothing.
# Each: what fails|part of its message|the program's arguments, separated by "|".
set(failures
  "missing database|does not exist|--sqlite|${WORK_DIR}/no-such.db"
  "statement the database refuses|syntax error|--sqlite|${shop}|--query|SELEC Item"
  "default prompt without a display|Cannot ask where to print the report|--prompt"
  "page without a data source|supply the records in OnDataStart|--no-data")
foreach(failure IN LISTS failures)
  string(REPLACE "|" ";" parts "${failure}")
  list(POP_FRONT parts what cause)
  set(out ${WORK_DIR}/failed.pdf)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${api} ${parts} ${out}
                  RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_VARIABLE out_text TIMEOUT 30)
  if(NOT result EQUAL 1)
    message(FATAL_ERROR "the ${what} ended with ${result}, not 1:\n${out_text}\n${err}")
  endif()
  expect_text("the error of the ${what}" "${err}" "api-report: " "${cause}")
  if(EXISTS ${out})
    message(FATAL_ERROR "the ${what} wrote ${out}")
  endif()
endforeach()

# A build without CMake: pkg-config alone.
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig
                        pkg-config --cflags --libs ryx
                RESULT_VARIABLE result OUTPUT_VARIABLE pc_flags ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know ryx:\n${err}")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${EXE_LINKER_FLAGS}")
run_step("building examples/api with pkg-config" ${CXX_COMPILER} ${cxx_flags}
         ${SOURCE_DIR}/examples/api/main.cpp -o ${WORK_DIR}/api-pc ${pc_flags})
run_step("running the pkg-config build" ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
         ${WORK_DIR}/api-pc ${WORK_DIR}/pc.ryx)
expect_text("the pkg-config build's output" "${step_output}" "pc.ryx")

# The archives with their debug information, asked for, and a program that links them.
run_step("installing the debug archives" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
         --component debug)
if(NOT EXISTS ${prefix}/lib/ryx/debug/libryxcore_report.a)
  message(FATAL_ERROR "the debug component lacks lib/ryx/debug/libryxcore_report.a")
endif()
run_step("configuring examples/api on the debug archives" ${CMAKE_COMMAND}
         -S ${SOURCE_DIR}/examples/api -B ${WORK_DIR}/build-debug -G Ninja
         -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
         -DCMAKE_PREFIX_PATH=${prefix} -DRYX_DEBUG_ARCHIVES=ON
         "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
run_step("building examples/api on the debug archives" ${CMAKE_COMMAND} --build
         ${WORK_DIR}/build-debug -v)
expect_text("the debug build's link" "${step_output}" "lib/ryx/debug/libryxcore_report.a")
run_step("running the debug build" ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
         ${WORK_DIR}/build-debug/api-report ${WORK_DIR}/debug.ryx)

message(STATUS "api example built against ${prefix} and ran")

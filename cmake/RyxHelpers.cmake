# Small helpers that keep every target built with the same warnings and layout.

function(ryx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(RYX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ryx_add_library(name SOURCES a.cpp b.cpp DEPS lib1 lib2)
# A static library whose headers are included by their path from the source root
# ("platform/rtl/Object.h"); installed, the same paths lie under include/ryx.
function(ryx_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                            $<INSTALL_INTERFACE:include/ryx>)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  ryx_warnings(${name})
endfunction()

# ryx_add_test(name SOURCES a.cpp DEPS lib1)
# One GoogleTest program per test module, discovered by ctest.
function(ryx_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} platform_testdoubles GTest::gtest GTest::gtest_main
                                        GTest::gmock)
  target_compile_definitions(${name} PRIVATE RYX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  ryx_warnings(${name})
  # A test that drives real windows on its own X server (it links ryx_xtest) runs alone: its
  # input and the windows' answers are timed by the clock, which a loaded machine stretches.
  set(serial FALSE)
  if("ryx_xtest" IN_LIST ARG_DEPS)
    set(serial TRUE)
  endif()
  # Tests are listed when ctest starts, not right after the link: a program run by the build
  # while the linker's file is still held open fails with "Text file busy".
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RUN_SERIAL ${serial})
endfunction()

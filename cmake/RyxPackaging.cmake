# Installation and the CMake package "Ryx": `cmake --install` puts the static libraries of the
# runtime (ryxcore and every platform library it links; lib/ryx, without debug information; the
# component "debug", installed only when named, adds the same archives with it in lib/ryx/debug,
# which RYX_DEBUG_ARCHIVES or pkg-config's libdir select), the application-facing headers (include/ryx, the same paths as in
# the source tree: "ryxcore/report/JexRep.h"), a package configuration (lib/cmake/Ryx) and a
# pkg-config file (lib/pkgconfig/ryx.pc) under the prefix, so that an application writes
#
#   find_package(Ryx REQUIRED)
#   target_link_libraries(app PRIVATE Ryx::ryxcore)
#
# or, without CMake, c++ app.cpp $(pkg-config --cflags --libs ryx). Both carry C++20.
#
# Ryx::ryxcore carries the include folder, every library of the runtime and the outside
# packages they need (Qt, CUPS, SQLite, PostgreSQL's client library), which the configuration
# finds again on the consumer's machine; the client libraries are link-only (their headers are
# not needed). Headers that only the project's own sources and tests use are not installed:
# the private "_p.h" headers, the test doubles and the designer host of the designer program.
# Included by the top-level CMakeLists.txt after every library is defined.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(RYX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/ryx)
set(RYX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ryx)

# The outside package that defines an imported target a runtime library links, where it is not
# the target's namespace ("Qt6::" targets take their component from the name).
set(RYX_IMPORTED_PACKAGES
  "SQLite::SQLite3=SQLite3")

# The libraries of this project that Target links, directly or through others, in OUT_TARGETS;
# the imported targets they link, in OUT_IMPORTED.
function(ryx_link_closure target out_targets out_imported)
  set(pending ${target})
  set(seen)
  set(imported)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET ${link})
        # An imported target of a package found in a subdirectory is visible only there.
        if(link MATCHES "::")
          list(APPEND imported ${link})
        endif()
        continue() # else a plain library file or flag: exported as it is
      endif()
      get_target_property(is_imported ${link} IMPORTED)
      if(is_imported)
        list(APPEND imported ${link})
      else()
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES imported)
  set(${out_targets} ${seen} PARENT_SCOPE)
  set(${out_imported} ${imported} PARENT_SCOPE)
endfunction()

ryx_link_closure(ryxcore ryx_runtime_targets ryx_imported_targets)

# In OUT, the value that the table TABLE ("key=value" entries) holds for KEY; empty when none.
function(ryx_table_value table key out)
  set(value)
  foreach(entry IN LISTS ${table})
    if(entry MATCHES "^${key}=(.+)$")
      set(value ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The find_dependency lines of the configuration.
set(qt_components)
set(RYX_FIND_DEPENDENCIES "")
foreach(imported IN LISTS ryx_imported_targets)
  if(imported MATCHES "^Qt6::(.+)$")
    list(APPEND qt_components ${CMAKE_MATCH_1})
    continue()
  endif()
  ryx_table_value(RYX_IMPORTED_PACKAGES ${imported} package)
  if(NOT package)
    string(REGEX REPLACE "::.*$" "" package "${imported}") # the namespace names the package
  endif()
  string(APPEND RYX_FIND_DEPENDENCIES "find_dependency(${package})\n")
endforeach()
if(qt_components)
  list(REMOVE_DUPLICATES qt_components)
  list(JOIN qt_components " " qt_components)
  string(PREPEND RYX_FIND_DEPENDENCIES "find_dependency(Qt6 COMPONENTS ${qt_components})\n")
endif()

set_target_properties(ryxcore PROPERTIES EXPORT_NAME ryxcore)
# The headers are C++20: a consumer that names no standard gets it from the target.
target_compile_features(ryxcore INTERFACE cxx_std_20)
install(TARGETS ${ryx_runtime_targets}
  EXPORT RyxTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/ryx
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/ryx
  INCLUDES DESTINATION ${RYX_INSTALL_INCLUDEDIR})
install(EXPORT RyxTargets NAMESPACE Ryx:: DESTINATION ${RYX_INSTALL_CMAKEDIR})

# The installed archives lose their debug information (a program linking them would carry it).
# The component "debug" (cmake --install BUILD --component debug) installs them whole in
# lib/ryx/debug, for a program that is to be debugged into the library.
set(ryx_static_targets)
foreach(target IN LISTS ryx_runtime_targets)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    list(APPEND ryx_static_targets ${target})
  endif()
endforeach()
list(TRANSFORM ryx_static_targets REPLACE "(.+)" "$<TARGET_FILE_NAME:\\1>" OUTPUT_VARIABLE
     ryx_archives)
install(CODE "
  set(ryx_libdir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/ryx\")
  foreach(archive ${ryx_archives})
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\${ryx_libdir}/\${archive}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
")
list(TRANSFORM ryx_static_targets REPLACE "(.+)" "$<TARGET_FILE:\\1>" OUTPUT_VARIABLE
     ryx_archive_files)
install(FILES ${ryx_archive_files} DESTINATION ${CMAKE_INSTALL_LIBDIR}/ryx/debug
        COMPONENT debug EXCLUDE_FROM_ALL)
# The configuration's list of archives that RYX_DEBUG_ARCHIVES swaps.
list(JOIN ryx_static_targets " " RYX_STATIC_TARGETS)

# Headers an application does not use: private headers, the test doubles (built into the tests'
# own library) and the designer host, which lives in the designer program.
set(RYX_INTERNAL_HEADER_PATTERNS
  "*_p.h" "designer" "ScriptedPrinter.h" "ScriptedUiServices.h" "RecordingDC.h"
  "FixedFontService.h" "SqliteFence.h")
set(ryx_header_excludes)
foreach(pattern IN LISTS RYX_INTERNAL_HEADER_PATTERNS)
  list(APPEND ryx_header_excludes PATTERN ${pattern} EXCLUDE)
endforeach()
install(DIRECTORY platform ryxcore
  DESTINATION ${RYX_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h"
  ${ryx_header_excludes})

# The pkg-config file: the same libraries in one link group (static archives in any order), the
# option that keeps the report's windows in, and the outside libraries.
set(RYX_PKGCONFIG_IMPORTED
  "Cups::Cups=-lcups" "PostgreSQL::PostgreSQL=-lpq" "SQLite::SQLite3=-lsqlite3" "ZLIB::ZLIB=-lz")
list(TRANSFORM ryx_static_targets PREPEND " -l" OUTPUT_VARIABLE ryx_pc_libs)
list(JOIN ryx_pc_libs "" ryx_pc_libs)
set(ryx_pc_requires)
set(ryx_pc_outside)
foreach(imported IN LISTS ryx_imported_targets)
  if(imported MATCHES "^Qt6::(.+)$")
    list(APPEND ryx_pc_requires "Qt6${CMAKE_MATCH_1}")
    continue()
  endif()
  ryx_table_value(RYX_PKGCONFIG_IMPORTED ${imported} flag)
  if(NOT flag)
    message(FATAL_ERROR "ryx.pc: no linker flag known for ${imported} (RYX_PKGCONFIG_IMPORTED)")
  endif()
  string(APPEND ryx_pc_outside " ${flag}")
endforeach()
list(REMOVE_DUPLICATES ryx_pc_requires)
list(JOIN ryx_pc_requires " " ryx_pc_requires)
# The prefix as seen from the installed file, so that the tree can be moved.
string(REGEX REPLACE "[^/]+" ".." ryx_pc_up "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/ryx.pc
"prefix=\${pcfiledir}/${ryx_pc_up}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}/ryx
includedir=\${prefix}/${RYX_INSTALL_INCLUDEDIR}

Name: ryx
Description: Banded report writer: report engine, page files, viewer and printing
Version: ${PROJECT_VERSION}
Requires: ${ryx_pc_requires}
Cflags: -I\${includedir} -std=c++20 -fPIC
Libs: -L\${libdir} -Wl,--undefined=JexRunWindowsInstalled -Wl,--start-group${ryx_pc_libs} -Wl,--end-group${ryx_pc_outside}
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ryx.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

configure_package_config_file(cmake/RyxConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/RyxConfig.cmake
  INSTALL_DESTINATION ${RYX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/RyxConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/RyxConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/RyxConfigVersion.cmake
  DESTINATION ${RYX_INSTALL_CMAKEDIR})

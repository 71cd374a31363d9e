# Installation and the CMake package "Ryx": `cmake --install` puts the static libraries of the
# runtime (ryxcore and every platform library it links; lib/ryx), the public headers (include/ryx, the
# same paths as in the source tree: "ryxcore/report/JexRep.h") and a package configuration
# (lib/cmake/Ryx) under the prefix, so that an application writes
#
#   find_package(Ryx REQUIRED)
#   target_link_libraries(app PRIVATE Ryx::ryxcore)
#
# Ryx::ryxcore carries the include folder, every library of the runtime and the outside
# packages they need (Qt, SQLite, ...), which the configuration finds again.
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

# The find_dependency lines of the configuration.
set(qt_components)
set(RYX_FIND_DEPENDENCIES "")
foreach(imported IN LISTS ryx_imported_targets)
  if(imported MATCHES "^Qt6::(.+)$")
    list(APPEND qt_components ${CMAKE_MATCH_1})
    continue()
  endif()
  set(package)
  foreach(entry IN LISTS RYX_IMPORTED_PACKAGES)
    if(entry MATCHES "^${imported}=(.+)$")
      set(package ${CMAKE_MATCH_1})
    endif()
  endforeach()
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
install(TARGETS ${ryx_runtime_targets}
  EXPORT RyxTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/ryx
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/ryx
  INCLUDES DESTINATION ${RYX_INSTALL_INCLUDEDIR})
install(EXPORT RyxTargets NAMESPACE Ryx:: DESTINATION ${RYX_INSTALL_CMAKEDIR})

install(DIRECTORY platform ryxcore
  DESTINATION ${RYX_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h"
  PATTERN "*_p.h" EXCLUDE)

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

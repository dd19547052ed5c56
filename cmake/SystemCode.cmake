# What the folders' programs and libraries need that differs between the Linux
# build, on the layer, and the Windows build (cmake/WindowsBuild.cmake); the
# folders' CMakeLists.txt describe their targets once for both.

# ombrix_program(<target> [RESOURCES <script>]): a program of the system, with the
# resources of resources/<script>.rc if named. On Linux: the layer's start-up,
# which calls its wWinMain, and the script's icon groups. On Windows: a GUI
# program with the run-times linked in and the compiled script (not in the
# 64-bit build, whose programs are not the 32-bit programs the scripts describe).
function(ombrix_program target)
  cmake_parse_arguments(ARG "" "RESOURCES" "" ${ARGN})
  if(WIN32)
    ombrix_windows_program(${target})
    if(ARG_RESOURCES AND NOT OMBRIX_WINDOWS_64)
      ombrix_windows_resources(${target} ${ARG_RESOURCES})
    endif()
  else()
    target_link_libraries(${target} PRIVATE winlayer_startup)
    if(ARG_RESOURCES)
      winlayer_add_resources(${target} ${PROJECT_SOURCE_DIR}/resources/${ARG_RESOURCES}.rc)
    endif()
  endif()
endfunction()

# ombrix_library_exports(<target> <version script> <pattern>): a shared library
# that exports its interface alone, as a DLL does. On Linux the version script
# names it; on Windows the symbols of the library's own objects that the
# regular expression matches (cmake/DllExports.cmake) are exported.
function(ombrix_library_exports target version_script pattern)
  if(WIN32)
    ombrix_windows_exports(${target} "${pattern}")
  else()
    target_link_options(${target} PRIVATE -Wl,--version-script=${version_script})
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${version_script})
  endif()
endfunction()

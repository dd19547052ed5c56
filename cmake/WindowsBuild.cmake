# What the Windows build alone has (toolchain-mingw-i686.cmake): Windows' headers
# and libraries and Xerces-C for Windows under the names system code links, the
# Windows side of cmake/SystemCode.cmake (GUI programs, resources compiled with
# windres, DLL exports), the object lists that scripts/test-windows.sh checks, and
# the differential stage's setup program. The layer in platform/ is not part of
# it; tests and benchmarks are the Linux build's. The 64-bit build
# (toolchain-mingw-x86_64.cmake) is the differential stage's where 32-bit code
# cannot run: the runners and the stage's setup program.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(OMBRIX_WINDOWS_64 ON)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(OMBRIX_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(OMBRIX_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)

# win32.h alone, so that system code can reach nothing of the layer here, and the
# import libraries of the Windows DLLs system code calls; a program imports only
# the DLLs whose functions it uses.
configure_file(${CMAKE_SOURCE_DIR}/platform/include/win32.h ${OMBRIX_WINDOWS_DIR}/win32/win32.h COPYONLY)
add_library(ombrix_win32 INTERFACE)
target_include_directories(ombrix_win32 INTERFACE ${OMBRIX_WINDOWS_DIR}/win32)
target_link_libraries(ombrix_win32 INTERFACE ole32 oleaut32 shell32 shlwapi mpr user32 gdi32)

# Xerces-C as a static Windows library (scripts/xerces-windows.sh builds it from
# Debian's source package): Windows transcoder, no network, XMLCh as wchar_t.
set(OMBRIX_XERCES_WINDOWS "" CACHE PATH "Folder of a static Windows build of Xerces-C (include/, lib/)")
if(NOT EXISTS ${OMBRIX_XERCES_WINDOWS}/lib/libxerces-c.a)
  message(FATAL_ERROR "OMBRIX_XERCES_WINDOWS='${OMBRIX_XERCES_WINDOWS}' holds no lib/libxerces-c.a; "
                      "scripts/test-windows.sh gives the folder scripts/xerces-windows.sh prints")
endif()
add_library(ombrix_xerces STATIC IMPORTED)
set_target_properties(ombrix_xerces PROPERTIES
  IMPORTED_LOCATION ${OMBRIX_XERCES_WINDOWS}/lib/libxerces-c.a
  INTERFACE_INCLUDE_DIRECTORIES ${OMBRIX_XERCES_WINDOWS}/include)

# A Windows program: GUI subsystem, wWinMain as its entry, the C and C++
# run-times linked in, so that it needs only Windows' own DLLs.
function(ombrix_windows_program target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -municode -static)
  target_link_libraries(${target} PRIVATE ombrix_win32)
endfunction()

# A DLL with the run-times linked in, named as its target, that exports the
# symbols of its own objects matching pattern: its module-definition file is
# written from the objects just before the link.
function(ombrix_windows_exports target pattern)
  set(def ${OMBRIX_WINDOWS_DIR}/${target}.def)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DOBJECTS=$<TARGET_OBJECTS:${target}>"
            -DLIBRARY=${target}.dll "-DPATTERN=${pattern}" -DOUTPUT=${def}
            -P ${CMAKE_SOURCE_DIR}/cmake/DllExports.cmake
    COMMENT "Listing the exports of ${target}.dll" VERBATIM)
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_link_options(${target} PRIVATE -static ${def})
endfunction()

# The icons, drawn by our own generator.
set(icon_dir ${OMBRIX_RESOURCE_DIR}/icons)
set(icons ${icon_dir}/runner.ico ${icon_dir}/console.ico)
add_custom_command(OUTPUT ${icons}
                   COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/resources/make_icons.py ${icon_dir}
                   DEPENDS ${CMAKE_SOURCE_DIR}/resources/make_icons.py
                   COMMENT "Drawing the programs' icons")
add_custom_target(ombrix_icons ALL DEPENDS ${icons})

# A program's resources from its script (resources/<script>.rc, which includes
# resources/program.rc): <program>.res as windres compiled it, for the check, and
# <program>.res.o, linked into the program.
function(ombrix_windows_resources program script)
  set(dir ${OMBRIX_RESOURCE_DIR}/${program})
  set(v ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK})
  file(WRITE ${dir}/program.h.new
       "#define PROGRAM_FILE_NAME \"${program}.exe\"\n"
       "#define PROGRAM_VERSION ${v}\n"
       "#define PROGRAM_VERSION_TEXT \"${PROJECT_VERSION}\"\n")
  configure_file(${dir}/program.h.new ${dir}/program.h COPYONLY)
  set(resources ${CMAKE_SOURCE_DIR}/resources)
  add_custom_command(
    OUTPUT ${dir}/${program}.res ${dir}/${program}.res.o
    COMMAND ${CMAKE_RC_COMPILER} -I${dir} -I${resources} -I${icon_dir}
            -O res -i ${resources}/${script}.rc -o ${dir}/${program}.res
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${dir}/${program}.res -o ${dir}/${program}.res.o
    DEPENDS ${resources}/${script}.rc ${resources}/program.rc ${resources}/app.manifest ${icons}
            ${dir}/program.h ombrix_icons
    COMMENT "Compiling the resources of ${program}")
  set_source_files_properties(${dir}/${program}.res.o PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
  target_sources(${program} PRIVATE ${dir}/${program}.res.o)
endfunction()

# The object files of the targets named, one path a line, in objects/<list>.txt,
# for scripts/test-windows.sh.
function(ombrix_list_objects list)
  list(TRANSFORM ARGN REPLACE "^(.+)$" "$<TARGET_OBJECTS:\\1>" OUTPUT_VARIABLE objects)
  file(GENERATE OUTPUT ${OMBRIX_WINDOWS_DIR}/objects/${list}.txt CONTENT "$<JOIN:${objects},\n>\n")
endfunction()
ombrix_list_objects(ZoltInstaller_objects ZoltInstaller ombrix_runner_install ombrix_shared_log)
ombrix_list_objects(ZoltUnInstaller_objects ZoltUnInstaller ombrix_runner_removal ombrix_shared_log)
ombrix_list_objects(ombrix_values_objects ombrix_values)
if(NOT OMBRIX_WINDOWS_64)
  ombrix_list_objects(ombrix_framework_objects OmbrixWyl OmbrixWylCanvas wyl_common)
  ombrix_list_objects(ombrix_console_objects ombrix_console_core ombrix_console KZ4Xelqdesk)
endif()

# The setup program of the differential runs under Wine (scripts/test-differential.sh);
# the Linux build makes the same source tests/differential's diff_setup.
add_executable(DiffSetup ${CMAKE_SOURCE_DIR}/tests/differential/record_setup.cpp)
ombrix_windows_program(DiffSetup)

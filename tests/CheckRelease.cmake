# Makes the release zip and checks it: exactly the files a user gets, and a Pellwick.exe that
# imports no DLL beyond Windows' own and, in 32 bits, is large-address-aware.
#   cmake -DBUILD=<build folder> -DCONFIG=<configuration> -DPACKAGE=<zip name without .zip>
#         [-DOBJDUMP=<objdump> | -DDUMPBIN=<dumpbin>] -P CheckRelease.cmake
cmake_policy(VERSION 3.25)

# The imports are read with the toolchain's own tool; without one the check can't be made.
if(OBJDUMP)
  set(list_imports ${OBJDUMP} -p)
  set(import_line "^\tDLL Name: (.+)$")
elseif(DUMPBIN)
  set(list_imports ${DUMPBIN} /nologo /dependents)
  set(import_line "^    ([^ ]+\\.[Dd][Ll][Ll])$")
else()
  message(FATAL_ERROR "cannot check the imports of Pellwick.exe: the toolchain has neither objdump nor dumpbin")
endif()

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP -C ${CONFIG} --config ${BUILD}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE packed OUTPUT_QUIET)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "cpack failed")
endif()

set(unpacked ${BUILD}/release-check)
file(REMOVE_RECURSE ${unpacked})
file(ARCHIVE_EXTRACT INPUT ${BUILD}/${PACKAGE}.zip DESTINATION ${unpacked})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${unpacked} ${unpacked}/*)
list(SORT files)
set(expected ${PACKAGE}/LICENSE ${PACKAGE}/Pellwick.exe ${PACKAGE}/PellwickPy/README.txt ${PACKAGE}/README.md)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds:\n  ${files}\nexpected:\n  ${expected}")
endif()

execute_process(COMMAND ${list_imports} ${unpacked}/${PACKAGE}/Pellwick.exe OUTPUT_VARIABLE dump
                RESULT_VARIABLE listed)
string(REPLACE "\r" "" lines "${dump}")
string(REPLACE ";" "," lines "${lines}")
string(REPLACE "\n" ";" lines "${lines}")
set(windows_own advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll
    oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll)
set(imports)
foreach(line IN LISTS lines)
  if(line MATCHES "${import_line}")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    if(NOT dll IN_LIST windows_own)
      message(FATAL_ERROR "Pellwick.exe imports ${dll}, which is not Windows' own")
    endif()
    list(APPEND imports ${dll})
  endif()
endforeach()
if(NOT listed EQUAL 0 OR NOT imports)
  message(FATAL_ERROR "${list_imports} listed no imports of Pellwick.exe:\n${dump}")
endif()
# objdump names the format and the flags; dumpbin's list of dependents does not.
if(dump MATCHES "file format pei-i386" AND NOT dump MATCHES "large address aware")
  message(FATAL_ERROR "the 32-bit Pellwick.exe is not large-address-aware")
endif()
file(REMOVE_RECURSE ${unpacked})
message(STATUS "release ${PACKAGE}.zip: ${files}; imports: ${imports}")

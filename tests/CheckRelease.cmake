# Makes the release zip and checks it: exactly the files a user gets, and a Pellwick.exe that
# imports no DLL beyond Windows' own and, in 32 bits, is large-address-aware.
#   cmake -DBUILD=<build folder> -DOBJDUMP=<objdump> -DPACKAGE=<zip name without .zip> -P CheckRelease.cmake
cmake_policy(VERSION 3.25)

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${BUILD}/CPackConfig.cmake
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

execute_process(COMMAND ${OBJDUMP} -p ${unpacked}/${PACKAGE}/Pellwick.exe OUTPUT_VARIABLE dump)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
set(windows_own advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll
    oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll)
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST windows_own)
    message(FATAL_ERROR "Pellwick.exe imports ${dll}, which is not Windows' own")
  endif()
endforeach()
if(dump MATCHES "file format pei-i386" AND NOT dump MATCHES "large address aware")
  message(FATAL_ERROR "the 32-bit Pellwick.exe is not large-address-aware")
endif()
file(REMOVE_RECURSE ${unpacked})
message(STATUS "release ${PACKAGE}.zip: ${files}; imports: ${imports}")

# Cross-compiles 32-bit Windows programs with clang and lld, over MinGW-w64's headers and libraries and
# the C++ library of MinGW-w64's GCC (posix threads).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
# Clang 16: std::source_location needs 15 or later. Named in its own folder, it takes the lld beside it.
set(llvm_bin /usr/lib/llvm-16/bin)
set(CMAKE_C_COMPILER ${llvm_bin}/clang)
set(CMAKE_CXX_COMPILER ${llvm_bin}/clang++)
set(CMAKE_C_COMPILER_TARGET ${MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${MINGW_TRIPLE})
set(CMAKE_SYSROOT /usr/${MINGW_TRIPLE})

# GCC's own folder. Clang can't find it: it does not read Debian's "12-posix" as a version.
execute_process(COMMAND ${MINGW_TRIPLE}-g++-posix -print-file-name=crtbegin.o
                OUTPUT_VARIABLE gcc_crtbegin OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET gcc_crtbegin PARENT_PATH gcc_dir)
set(libstdcxx ${gcc_dir}/include/c++)
string(JOIN " " CMAKE_CXX_FLAGS_INIT
       -stdlib++-isystem ${libstdcxx} -stdlib++-isystem ${libstdcxx}/${MINGW_TRIPLE}
       -stdlib++-isystem ${libstdcxx}/backward)
# GCC's crtbegin.o registers the unwind tables; with MinGW-w64's own, a thrown exception in a 32-bit
# program ends in terminate. libstdc++'s threads stand on winpthreads.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -B${gcc_dir} -L${gcc_dir} -lpthread")

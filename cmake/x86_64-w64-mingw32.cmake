# Cross-compiling for Windows x64 with Debian's MinGW-w64 (the compilers with POSIX threads, which
# C++ threads need). Run programs built with it through Wine (CMAKE_CROSSCOMPILING_EMULATOR).
#
# OSTREL_MINGW_HEADERS may name the include folder of newer mingw-w64 headers than the system's;
# they then replace the system ones, after GCC's own C++ and C folders; the system folder stays last
# in the search for what only it holds (zlib.h).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(ostrel_triplet x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ostrel_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ostrel_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${ostrel_triplet}-windres)
set(CMAKE_AR ${ostrel_triplet}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${ostrel_triplet}-gcc-ranlib-posix CACHE FILEPATH "Archive indexer")

set(CMAKE_FIND_ROOT_PATH /usr/${ostrel_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime (libgcc, libstdc++, winpthread) linked in, so the module needs only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Release modules without their symbol tables (the plug-in: about 15 MB with, 8 MB without).
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")

# Passed on to try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OSTREL_MINGW_HEADERS)

if(OSTREL_MINGW_HEADERS)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                    OUTPUT_VARIABLE ostrel_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(ostrel_gcc_dir "${ostrel_libgcc}" DIRECTORY)
    # C searches GCC's own folders, the newer headers, and the system's folder last; C++ searches
    # GCC's C++ folders before all of them.
    string(CONCAT ostrel_c_includes
        "-isystem ${ostrel_gcc_dir}/include -isystem ${ostrel_gcc_dir}/include-fixed"
        " -isystem ${OSTREL_MINGW_HEADERS} -idirafter /usr/${ostrel_triplet}/include")
    string(CONCAT ostrel_cxx_includes
        "-isystem ${ostrel_gcc_dir}/include/c++"
        " -isystem ${ostrel_gcc_dir}/include/c++/${ostrel_triplet}"
        " -isystem ${ostrel_gcc_dir}/include/c++/backward")
    set(CMAKE_C_FLAGS_INIT "-nostdinc ${ostrel_c_includes}")
    set(CMAKE_CXX_FLAGS_INIT "-nostdinc ${ostrel_cxx_includes} ${ostrel_c_includes}")
    set(CMAKE_RC_FLAGS_INIT "-I ${OSTREL_MINGW_HEADERS}")
endif()

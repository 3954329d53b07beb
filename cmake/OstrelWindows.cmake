# The Windows build with MinGW-w64 (cmake/x86_64-w64-mingw32.cmake). Debian's JUCE tree uses the
# system's image codecs and zlib instead of its bundled copies, so the Windows build links static
# MinGW builds of them: libpng and libjpeg from OSTREL_WINDOWS_CODECS (scripts/windows.sh builds
# them), zlib from the MinGW sysroot.

set(OSTREL_WINDOWS_CODECS "${CMAKE_CURRENT_SOURCE_DIR}/.cache/windows/codecs" CACHE PATH
    "Static MinGW builds of libpng and libjpeg (include/ and lib/)")

find_library(OSTREL_PNG_LIBRARY NAMES png16 png PATHS "${OSTREL_WINDOWS_CODECS}/lib" NO_DEFAULT_PATH
             NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_library(OSTREL_JPEG_LIBRARY NAMES jpeg PATHS "${OSTREL_WINDOWS_CODECS}/lib" NO_DEFAULT_PATH
             NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

target_include_directories(juce_graphics INTERFACE "${OSTREL_WINDOWS_CODECS}/include")
target_link_libraries(juce_graphics INTERFACE "${OSTREL_PNG_LIBRARY}" "${OSTREL_JPEG_LIBRARY}")
# The library only: its include folder is the system's mingw-w64 one, which must not come before
# the newer headers (the toolchain searches it last).
target_link_libraries(juce_core INTERFACE "${ZLIB_LIBRARY_RELEASE}")

# The test programs of the Windows build use GoogleTest built from the sources Debian's googletest
# package installs; an empty package configuration lets tests/ find the targets made here.
if(OSTREL_BUILD_TESTS)
    set(OSTREL_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory("${OSTREL_GOOGLETEST_SOURCE}" googletest EXCLUDE_FROM_ALL)

    set(ostrel_gtest_config "${CMAKE_BINARY_DIR}/googletest-config")
    file(WRITE "${ostrel_gtest_config}/GTestConfig.cmake"
         "# GTest::gtest and GTest::gmock come from the googletest subdirectory of this build.\n")
    set(GTest_DIR "${ostrel_gtest_config}" CACHE PATH "GoogleTest's package configuration" FORCE)
endif()

# Cross toolchain: 64-bit Windows with MinGW-w64 from a Debian host.
#
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
#         -DROMP_WINDOWS_PREFIX="<SDL2 prefix>;<GoogleTest prefix>"
#
# The "-posix" compilers are used on purpose: the default "win32" thread model of Debian's MinGW-w64
# compilers has no std::thread or std::mutex.
#
# ROMP_WINDOWS_PREFIX (cache variable or environment variable) lists install prefixes of libraries
# built for this target (SDL2, GoogleTest); .ci/windows.sh builds and caches them. Packages are
# searched only there and in the MinGW-w64 system root, never among the host's libraries.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROMP_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(ROMP_MINGW_CC NAMES ${ROMP_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(ROMP_MINGW_CXX NAMES ${ROMP_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(ROMP_MINGW_WINDRES NAMES ${ROMP_MINGW_TRIPLE}-windres REQUIRED)

set(CMAKE_C_COMPILER ${ROMP_MINGW_CC})
set(CMAKE_CXX_COMPILER ${ROMP_MINGW_CXX})
set(CMAKE_RC_COMPILER ${ROMP_MINGW_WINDRES})

if(NOT DEFINED ROMP_WINDOWS_PREFIX AND DEFINED ENV{ROMP_WINDOWS_PREFIX})
  set(ROMP_WINDOWS_PREFIX "$ENV{ROMP_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again; hand them the same prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ROMP_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${ROMP_MINGW_TRIPLE} ${ROMP_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

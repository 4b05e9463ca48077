# Cross-compiles the Windows program on Debian with the mingw-w64 POSIX
# thread model compilers (package g++-mingw-w64-x86-64-posix).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DIDEDUDU_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DIDEDUDU_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DIDEDUDU_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DIDEDUDU_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DIDEDUDU_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link libgcc, libstdc++ and winpthread statically: the .exe must run with
# no DLL of the cross toolchain beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests built for Windows run under wine when it is installed.
find_program(DIDEDUDU_WINE NAMES wine64 wine)
if(DIDEDUDU_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DIDEDUDU_WINE})
endif()

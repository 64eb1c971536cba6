# Cross-builds for 64-bit Windows with Debian's MinGW-w64, in its posix thread
# model: std::thread and std::mutex are winpthread's, linked in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TRELMIX_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TRELMIX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELMIX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TRELMIX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TRELMIX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program of the build needs no DLL beyond Windows' own: the C and C++
# runtimes and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

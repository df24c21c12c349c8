# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads).
# PELLINOR_WIN_SYSROOT (environment) is where the cross-built libraries are.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH "$ENV{PELLINOR_WIN_SYSROOT}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks only at the sysroot's own .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PELLINOR_WIN_SYSROOT}/lib/pkgconfig:$ENV{PELLINOR_WIN_SYSROOT}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

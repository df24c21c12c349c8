# The cross-built dependencies of the Windows build, one function per
# library, in build order; sourced by scripts/build-windows. Each function
# runs in the library's unpacked Debian source folder, stops at its first
# failing command and installs into $sysroot. A library is built again when
# its function or the toolchain changes.

win_libraries=(zlib libjpeg_turbo freetype qpdf poppler libxlsxwriter libzip pugixml fmt spdlog nlohmann_json
               cli11 googletest qtbase libpng libtiff leptonica tesseract)

# Debian source package of each library.
declare -A win_source=(
  [zlib]=zlib [libjpeg_turbo]=libjpeg-turbo [freetype]=freetype [qpdf]=qpdf [poppler]=poppler
  [libxlsxwriter]=libxlsxwriter [libzip]=libzip [pugixml]=pugixml [fmt]=fmtlib [spdlog]=spdlog
  [nlohmann_json]=nlohmann-json3 [cli11]=cli11 [googletest]=googletest [qtbase]=qt6-base [libpng]=libpng1.6
  [libtiff]=tiff [leptonica]=leptonlib [tesseract]=tesseract)

# Where the build machine's own Qt keeps its CMake files (the host tools).
qt_host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)/cmake

# cmake configure + build + install with the cross toolchain.
win_cmake() {  # source-dir [cmake options...]
  local src=$1
  shift
  cmake -S "$src" -B _win_build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_PREFIX_PATH="$sysroot" \
    -DBUILD_SHARED_LIBS=ON "$@"
  cmake --build _win_build -j2
  cmake --install _win_build
}

build_zlib() {
  # Debian's source lacks the resource file the DLL's build wants.
  mkdir -p win32
  cat >win32/zlib1.rc <<'RC'
#include <winver.h>
VS_VERSION_INFO VERSIONINFO
FILEVERSION 1,2,13,0
PRODUCTVERSION 1,2,13,0
FILETYPE VFT_DLL
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "FileDescription", "zlib data compression library\0"
      VALUE "FileVersion", "1.2.13\0"
      VALUE "ProductName", "zlib\0"
    END
  END
END
RC
  win_cmake . -DZLIB_BUILD_EXAMPLES=OFF
  # Its CMake names the import library libzlib, its zlib.pc says -lz.
  cp "$sysroot/lib/libzlib.dll.a" "$sysroot/lib/libz.dll.a"
}

build_libjpeg_turbo() {
  win_cmake . -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DENABLE_STATIC=OFF
}

build_freetype() {
  win_cmake . -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_REQUIRE_ZLIB=ON
}

build_qpdf() {
  # Its check asks for "Advapi32", which a case-sensitive file system does
  # not have, and a failed check silently turns every header check off.
  grep -rl 'Advapi32' --include=CMakeLists.txt . | xargs -r sed -i 's/Advapi32/advapi32/g'
  cmake -S . -B _win_build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_PREFIX_PATH="$sysroot" -DBUILD_SHARED_LIBS=ON -DBUILD_STATIC_LIBS=OFF \
    -DREQUIRE_CRYPTO_NATIVE=ON -DUSE_IMPLICIT_CRYPTO=OFF -DBUILD_DOC=OFF -DINSTALL_EXAMPLES=OFF
  # Only the library: its install rules want the tools' runtime DLLs too.
  cmake --build _win_build -j2 --target libqpdf
  mkdir -p "$sysroot/bin" "$sysroot/lib"
  cp _win_build/libqpdf/qpdf*.dll "$sysroot/bin/"
  cp _win_build/libqpdf/libqpdf.a "$sysroot/lib/libqpdf.dll.a"
  cmake --install _win_build --component dev
}

build_poppler() {
  win_cmake . -DENABLE_UNSTABLE_API_ABI_HEADERS=ON -DENABLE_UTILS=OFF -DENABLE_CPP=OFF -DENABLE_GLIB=OFF \
    -DENABLE_GOBJECT_INTROSPECTION=OFF -DENABLE_QT5=OFF -DENABLE_QT6=OFF -DENABLE_NSS3=OFF -DENABLE_GPGME=OFF \
    -DENABLE_LIBOPENJPEG=none -DENABLE_LCMS=OFF -DENABLE_LIBCURL=OFF -DENABLE_BOOST=OFF -DENABLE_DCTDECODER=libjpeg \
    -DBUILD_GTK_TESTS=OFF -DBUILD_QT5_TESTS=OFF -DBUILD_QT6_TESTS=OFF -DBUILD_CPP_TESTS=OFF -DBUILD_MANUAL_TESTS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON -DCMAKE_DISABLE_FIND_PACKAGE_Cairo=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Fontconfig=ON -DFONT_CONFIGURATION=win32 -DRUN_GPERF_IF_PRESENT=OFF
}

build_libxlsxwriter() {
  # The source opens files by their UTF-8 names as wide names on Windows,
  # but turns that off for MinGW, whose narrow fopen takes the ANSI code
  # page: a workbook in a folder named "Renée" could not be written. Keep
  # the Windows code for MinGW too, with minizip's Win32 file functions.
  sed -i '/^#ifdef __MINGW32__$/,/^#endif$/d' src/utility.c src/packager.c
  sed -i 's/^    if(MSVC)$/    if(WIN32)/' CMakeLists.txt
  grep -q 'if(WIN32)' CMakeLists.txt
  win_cmake . -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
}

build_libzip() {
  win_cmake . -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

build_pugixml() {
  win_cmake . -DPUGIXML_BUILD_TESTS=OFF
}

build_fmt() {
  win_cmake . -DFMT_TEST=OFF -DFMT_DOC=OFF
}

build_spdlog() {
  # As Debian builds it: with the fmt library above.
  win_cmake . -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_SHARED=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF
}

build_nlohmann_json() {
  win_cmake . -DJSON_BuildTests=OFF -DJSON_Install=ON
}

build_cli11() {
  win_cmake . -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF -DCLI11_PRECOMPILED=OFF
}

build_googletest() {
  # Static: the tests link it into each test program.
  win_cmake . -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
}

build_qtbase() {
  # Core, Gui, Widgets, Test and the Windows platform plugin; the host tools
  # (moc, rcc, uic) are Debian's own Qt. OpenGL and Direct2D keep Qt's
  # Windows defaults: turning either off breaks the platform plugin in 6.4.2.
  win_cmake . -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$qt_host_cmake_dir" \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_androiddeployqt=OFF -DFEATURE_tabletevent=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_testlib=ON
}

build_libpng() {
  win_cmake . -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
}

build_libtiff() {
  # JPEG and deflate inside TIFF, as scanners write them; nothing else.
  win_cmake . -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF -Djpeg=ON -Dzlib=ON \
    -Dpixarlog=ON -Dold-jpeg=ON -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF
}

build_leptonica() {
  # The picture formats clients send: JPEG, PNG and TIFF.
  win_cmake . -DSW_BUILD=OFF -DBUILD_PROG=OFF -DENABLE_ZLIB=ON -DENABLE_PNG=ON -DENABLE_JPEG=ON -DENABLE_TIFF=ON \
    -DENABLE_GIF=OFF -DENABLE_WEBP=OFF -DENABLE_OPENJPEG=OFF
}

build_tesseract() {
  # The recogniser alone: no training tools, no OpenMP (one page per
  # thread is faster), no archive or network support, no debug window.
  # It links "Ws2_32", which a case-sensitive file system does not have.
  grep -rl 'Ws2_32' --include=CMakeLists.txt . | xargs -r sed -i 's/Ws2_32/ws2_32/g'
  win_cmake . -DSW_BUILD=OFF -DBUILD_TRAINING_TOOLS=OFF -DBUILD_TESTS=OFF -DOPENMP_BUILD=OFF -DGRAPHICS_DISABLED=ON \
    -DDISABLE_ARCHIVE=ON -DDISABLE_CURL=ON -DENABLE_LTO=OFF -DLeptonica_DIR="$sysroot/lib/cmake/leptonica"
}

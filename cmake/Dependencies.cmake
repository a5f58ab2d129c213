# Libraries come from Debian's packages (scripts/setup installs them); nothing is copied into the
# repository.

# The LZMA SDK's C sources, shipped by lzma-dev. Its folder also holds liblzma's headers, so the
# SDK files we need are copied into the build tree and only that copy is on the include path.
set(LZMA_SDK_DIR /usr/include/lzma CACHE PATH "Folder with the LZMA SDK's C sources")
set(lzma_copy "${CMAKE_BINARY_DIR}/lzma-sdk")
foreach(f Types.h LzmaDec.h LzmaDec.c LzmaEnc.h LzmaEnc.c LzFind.h LzFind.c LzHash.h)
  if(NOT EXISTS "${LZMA_SDK_DIR}/${f}")
    message(FATAL_ERROR "${LZMA_SDK_DIR}/${f} is missing: run scripts/setup (package lzma-dev)")
  endif()
  configure_file("${LZMA_SDK_DIR}/${f}" "${lzma_copy}/${f}" COPYONLY)
endforeach()

# The SDK's sources are third-party C: compiled without our warnings, single-threaded encoder.
add_library(lzma_dec STATIC "${lzma_copy}/LzmaDec.c")
target_include_directories(lzma_dec SYSTEM PUBLIC "${lzma_copy}")
target_compile_definitions(lzma_dec PUBLIC _7ZIP_ST)

add_library(lzma_enc STATIC "${lzma_copy}/LzmaEnc.c" "${lzma_copy}/LzFind.c")
target_include_directories(lzma_enc SYSTEM PUBLIC "${lzma_copy}")
target_compile_definitions(lzma_enc PUBLIC _7ZIP_ST)

# A shipped Windows program imports system DLLs only, so zlib is linked from its static archive,
# never through zlib1.dll's import library (forced, because older build folders cached that one).
if(WIN32)
  find_library(POS_ZLIB_STATIC NAMES libz.a REQUIRED)
  set(ZLIB_LIBRARY_RELEASE "${POS_ZLIB_STATIC}" CACHE FILEPATH "zlib, linked statically" FORCE)
endif()
find_package(ZLIB REQUIRED)

if(BUILD_TESTING)
  set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory("${GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)
endif()

# libFuzzer targets need clang.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT CMAKE_CROSSCOMPILING)
  set(POS_FUZZ ON)
else()
  set(POS_FUZZ OFF)
endif()

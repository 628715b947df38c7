# libpng as the engine ships it, built from Debian's source package (with Debian's patches
# applied) and linked statically: for the Windows target, and for the native fuzzing build,
# which so explores the very decoder the engine has. The unpacked source and the build are
# cached in the build tree, so only the first configure pays for them; the fuzzing build
# may name the Windows build's unpacked source instead (SANDALBY_LIBPNG_DEB_DIR). What was
# fetched (its version and each file's SHA-256) goes to libpng-source.txt in the build
# folder, in the form of cmake/libpng-source.txt, which records the source the release is
# checked with.
#
# Only what the engine calls is built (libpng_reading.dfa), and without unwind tables:
# no exception passes through libpng (its errors are longjmps, its allocations malloc's),
# and a function with unwind tables is one --gc-sections cannot drop, because the PE
# linker keeps every .eh_frame whole. Together: 135 KiB of libpng and 67 KiB of zlib in
# the engine become 32 and 35 KiB.
include(ExternalProject)

set(SANDALBY_LIBPNG_DEB_DIR ${CMAKE_BINARY_DIR}/_deps/libpng-deb CACHE PATH
  "Where Debian's libpng1.6 source package is fetched and unpacked")
set(LIBPNG_DEB_DIR ${SANDALBY_LIBPNG_DEB_DIR})
set(LIBPNG_SRC_DIR ${LIBPNG_DEB_DIR}/source)

if(NOT EXISTS ${LIBPNG_SRC_DIR}/CMakeLists.txt)
  file(MAKE_DIRECTORY ${LIBPNG_DEB_DIR})
  execute_process(
    COMMAND apt-get source --download-only libpng1.6/bookworm
    WORKING_DIRECTORY ${LIBPNG_DEB_DIR}
    RESULT_VARIABLE fetch_result OUTPUT_QUIET ERROR_QUIET)
  file(GLOB LIBPNG_DSC ${LIBPNG_DEB_DIR}/libpng1.6_*.dsc)
  if(NOT fetch_result EQUAL 0 OR NOT LIBPNG_DSC)
    message(FATAL_ERROR "Could not download Debian's libpng1.6 source package; "
                        "tools/install-deps.sh enables the source lists.")
  endif()
  list(GET LIBPNG_DSC 0 LIBPNG_DSC)
  get_filename_component(dsc_name ${LIBPNG_DSC} NAME)
  string(REGEX REPLACE "^libpng1\\.6_(.*)\\.dsc$" "\\1" version "${dsc_name}")
  set(source_info "version ${version}\n")
  file(GLOB fetched ${LIBPNG_DEB_DIR}/libpng1.6_*)
  list(SORT fetched)
  foreach(part ${fetched})
    file(SHA256 ${part} digest)
    get_filename_component(part_name ${part} NAME)
    string(APPEND source_info "sha256 ${digest} ${part_name}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/libpng-source.txt "${source_info}")
  execute_process(
    COMMAND dpkg-source --no-check -x ${LIBPNG_DSC} ${LIBPNG_SRC_DIR}
    RESULT_VARIABLE unpack_result OUTPUT_QUIET)
  if(NOT unpack_result EQUAL 0)
    message(FATAL_ERROR "Could not unpack ${LIBPNG_DSC}")
  endif()
endif()

set(LIBPNG_FEATURES ${CMAKE_CURRENT_LIST_DIR}/libpng_reading.dfa)
# The caller may set other compile options (the fuzzing build: its sanitizers).
if(NOT DEFINED LIBPNG_OPTIONS)
  set(LIBPNG_OPTIONS "-Os -DNDEBUG -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables")
endif()
if(CMAKE_TOOLCHAIN_FILE)
  set(LIBPNG_COMPILER -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
else()
  set(LIBPNG_COMPILER -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
endif()
# libpng's build notices no change of its feature file, nor the engine's build a change of
# the installed headers: other features or options build and install afresh, in folders of
# their own (named by them alone, so that every build folder gives the same bytes).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LIBPNG_FEATURES})
file(SHA256 ${LIBPNG_FEATURES} features_hash)
string(SHA256 config_hash "${features_hash} ${LIBPNG_OPTIONS}")
string(SUBSTRING ${config_hash} 0 12 config_hash)
set(LIBPNG_PREFIX ${CMAKE_BINARY_DIR}/_deps/libpng-install-${config_hash})
set(LIBPNG_STATIC_LIB ${LIBPNG_PREFIX}/lib/libpng16.a)
ExternalProject_Add(libpng_build
  SOURCE_DIR ${LIBPNG_SRC_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/_deps/libpng-build-${config_hash}
  INSTALL_DIR ${LIBPNG_PREFIX}
  CMAKE_ARGS
    ${LIBPNG_COMPILER}
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_FLAGS_RELEASE=${LIBPNG_OPTIONS}"
    -DDFA_XTRA=${LIBPNG_FEATURES}
    # The folders mapped away as options of their own, so paths with spaces stay whole.
    -DCMAKE_PROJECT_INCLUDE=${CMAKE_CURRENT_LIST_DIR}/libpng_prefix_map.cmake
    -DSANDALBY_LIBPNG_DEB_DIR=${LIBPNG_DEB_DIR}
    -DSANDALBY_BINARY_DIR=${CMAKE_BINARY_DIR}
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    # No SIMD filters: libpng's test of the processor ("^i?86") leaves them out of the
    # i686 build already, and so they stay out of a native one.
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF
    -DZLIB_USE_STATIC_LIBS=ON -DPNG_BUILD_ZLIB=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
  BUILD_BYPRODUCTS ${LIBPNG_STATIC_LIB}
  UPDATE_COMMAND "" PATCH_COMMAND "")

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
file(MAKE_DIRECTORY ${LIBPNG_PREFIX}/include)
add_library(png_static STATIC IMPORTED GLOBAL)
set_target_properties(png_static PROPERTIES
  IMPORTED_LOCATION ${LIBPNG_STATIC_LIB}
  INTERFACE_INCLUDE_DIRECTORIES ${LIBPNG_PREFIX}/include
  INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
add_dependencies(png_static libpng_build)
add_library(PNG::PNG ALIAS png_static)

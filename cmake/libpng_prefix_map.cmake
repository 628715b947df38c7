# Included into libpng's own project (cmake/libpng.cmake): no source or build folder in
# its compiled code, so two builds in different folders give the same bytes.
add_compile_options("-ffile-prefix-map=${SANDALBY_LIBPNG_DEB_DIR}=libpng"
                    "-ffile-prefix-map=${SANDALBY_BINARY_DIR}=build")

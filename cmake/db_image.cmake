# The built-in data set as a sealed SQLite image (src/db/database_image.h),
# made once per build by a native tool that uses the program's own loader
# and SQLite, and carried in the program as didedudu_db_image:
#   std::string_view didedudu::embeddedDatabaseImage();
# A cross-build (Windows) builds the tool for the build machine in a native
# build tree of its own, build-win/native-tools, and takes the image from
# there.
set(DIDEDUDU_IMAGE_FILE "${CMAKE_BINARY_DIR}/image/eqdata.img")
# Overridable, so that the program can be built with another data file.
set(DIDEDUDU_EQDATA_FILE "${CMAKE_SOURCE_DIR}/resources/eqdata.dat" CACHE
    FILEPATH "The data set (NUL-terminated records) the program carries")
if(NOT EXISTS "${DIDEDUDU_EQDATA_FILE}")
  message(FATAL_ERROR "Data set ${DIDEDUDU_EQDATA_FILE} not found")
endif()
set(DIDEDUDU_EQDATA_SOURCE "${DIDEDUDU_EQDATA_FILE}")

if(NOT CMAKE_CROSSCOMPILING)
  add_executable(didedudu_make_image ${CMAKE_SOURCE_DIR}/tools/make_db_image.cc)
  target_link_libraries(didedudu_make_image PRIVATE didedudu_db)
  set(image_tool $<TARGET_FILE:didedudu_make_image>)
  set(image_tool_depends didedudu_make_image)
else()
  include(ExternalProject)
  set(native_dir "${CMAKE_BINARY_DIR}/native-tools")
  ExternalProject_Add(didedudu_native_tools
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${native_dir}"
    CMAKE_ARGS -DDIDEDUDU_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release
               "-DDIDEDUDU_SQLITE_DIR=${DIDEDUDU_SQLITE_DIR}"
    BUILD_COMMAND ${CMAKE_COMMAND} --build "${native_dir}"
                  --target didedudu_make_image
    BUILD_BYPRODUCTS "${native_dir}/didedudu_make_image"
    INSTALL_COMMAND ""
    # Its sources are this tree's: let the native build decide what changed.
    BUILD_ALWAYS ON)
  set(image_tool "${native_dir}/didedudu_make_image")
  set(image_tool_depends didedudu_native_tools "${image_tool}")
endif()

add_custom_command(OUTPUT "${DIDEDUDU_IMAGE_FILE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/image"
  COMMAND ${image_tool} "${DIDEDUDU_EQDATA_SOURCE}" "${DIDEDUDU_IMAGE_FILE}"
  DEPENDS ${image_tool_depends} "${DIDEDUDU_EQDATA_SOURCE}"
  COMMENT "Sealing the database image of the built-in data set"
  VERBATIM)
add_custom_target(didedudu_image_file DEPENDS "${DIDEDUDU_IMAGE_FILE}")

# The core's floors. Each folder under src/ is a library that sees only its
# own headers and those of the floors it declares, so an include across a
# floor that is not declared fails to compile ("No such file").
#
# Every floor gets an include root of its own in the build tree holding one
# link, <root>/<name> -> src/<name>; a library's include path is its own root
# plus those of its declared floors (PUBLIC, so transitively). src/ itself is
# never on a core library's include path.
#
#   didedudu_floor(NAME [DEPENDS floor...] [LIBRARIES target...])
#   didedudu_floor_headers(NAME FLOOR header...)  an interface-only floor that
#       exposes the named headers of FLOOR and nothing else of it.
set(DIDEDUDU_FLOOR_ROOTS "${CMAKE_BINARY_DIR}/floors")

function(didedudu_floor name)
  cmake_parse_arguments(arg "" "" "DEPENDS;LIBRARIES" ${ARGN})
  set(root "${DIDEDUDU_FLOOR_ROOTS}/${name}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${name}" "${root}/${name}" SYMBOLIC)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${name}/*.cc")
  set(target didedudu_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} "${root}")
  foreach(dep ${arg_DEPENDS})
    target_link_libraries(${target} ${scope} didedudu_${dep})
  endforeach()
  if(arg_LIBRARIES)
    target_link_libraries(${target} ${scope} ${arg_LIBRARIES})
  endif()
  set_property(GLOBAL APPEND PROPERTY DIDEDUDU_FLOORS ${target})
endfunction()

function(didedudu_floor_headers name floor)
  set(root "${DIDEDUDU_FLOOR_ROOTS}/${name}")
  file(MAKE_DIRECTORY "${root}/${floor}")
  foreach(header ${ARGN})
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${floor}/${header}"
         "${root}/${floor}/${header}" SYMBOLIC)
  endforeach()
  add_library(didedudu_${name} INTERFACE)
  target_include_directories(didedudu_${name} INTERFACE "${root}")
endfunction()

# The front ends (src/posix, src/win32) stand on floors too: a front end
# sees its own folder and DIDEDUDU_FRONT_END_FLOORS, nothing else of the
# core, so including a db/, present/ or query/ header from it fails to
# compile. The floors' libraries are linked only into what uses the front
# end (INTERFACE): a usage requirement passed on by session would put every
# floor below it on the front end's include path.
#
#   didedudu_front_end(TARGET FOLDER)  the front end's library
#   didedudu_front_end_main(TARGET EXECUTABLE FOLDER source...)  compiles
#       the entry point on the same floors and adds it to EXECUTABLE.
set(DIDEDUDU_FRONT_END_FLOORS
    session netbase settings relay tls telnet compress util clipboard_interface
    query_types)

function(didedudu_front_end_includes target folder)
  set(root "${DIDEDUDU_FLOOR_ROOTS}/${folder}")
  if(NOT EXISTS "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${root}/${folder}"
         SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
  foreach(floor ${DIDEDUDU_FRONT_END_FLOORS})
    target_include_directories(${target} PUBLIC
                               "${DIDEDUDU_FLOOR_ROOTS}/${floor}")
  endforeach()
  # The platform's socket calls, as netbase's own headers include them.
  target_include_directories(${target} PUBLIC
    "${CMAKE_SOURCE_DIR}/src/netbase/${DIDEDUDU_PLATFORM}")
endfunction()

function(didedudu_front_end target folder)
  didedudu_front_end_includes(${target} ${folder})
  foreach(floor ${DIDEDUDU_FRONT_END_FLOORS})
    target_link_libraries(${target} INTERFACE didedudu_${floor})
  endforeach()
endfunction()

function(didedudu_front_end_main target executable folder)
  add_library(${target} OBJECT ${ARGN})
  didedudu_front_end_includes(${target} ${folder})
  target_sources(${executable} PRIVATE $<TARGET_OBJECTS:${target}>)
endfunction()

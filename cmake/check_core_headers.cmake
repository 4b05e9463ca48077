# cmake -DSOURCE_DIR=... -P cmake/check_core_headers.cmake
# Fails when a file of the portable core includes an operating system
# header: the core reaches the system only through its small interfaces.
set(floors util db settings compress present query telnet relay session)
set(os_headers "windows\\.h|winsock|ws2tcpip|sys/|unistd\\.h|arpa/|netinet/|netdb\\.h|poll\\.h|fcntl\\.h|signal\\.h|pthread\\.h|dlfcn\\.h")
set(found "")
foreach(floor ${floors})
  file(GLOB files "${SOURCE_DIR}/src/${floor}/*.h" "${SOURCE_DIR}/src/${floor}/*.cc")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<(${os_headers})")
    if(lines)
      list(APPEND found "${file}: ${lines}")
    endif()
  endforeach()
endforeach()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "OS headers in the portable core:\n${found}")
endif()

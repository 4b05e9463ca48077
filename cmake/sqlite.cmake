# SQLite: the system's library on Linux; on Windows the amalgamation that
# scripts/fetch_sqlite.sh unpacked (pinned version, checked by SHA-256).
if(WIN32)
  set(DIDEDUDU_SQLITE_DIR "${CMAKE_SOURCE_DIR}/third_party/sqlite" CACHE PATH
      "Directory holding sqlite3.c and sqlite3.h")
  if(NOT EXISTS "${DIDEDUDU_SQLITE_DIR}/sqlite3.c")
    message(FATAL_ERROR "No SQLite amalgamation in ${DIDEDUDU_SQLITE_DIR}; run scripts/fetch_sqlite.sh")
  endif()
  add_library(didedudu_sqlite STATIC "${DIDEDUDU_SQLITE_DIR}/sqlite3.c")
  target_include_directories(didedudu_sqlite SYSTEM PUBLIC "${DIDEDUDU_SQLITE_DIR}")
  target_compile_definitions(didedudu_sqlite PRIVATE
    SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_MEMSTATUS=0
    SQLITE_DQS=0 SQLITE_OMIT_DEPRECATED)
  if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(didedudu_sqlite PRIVATE -w)
  endif()
else()
  find_package(SQLite3 REQUIRED)
  add_library(didedudu_sqlite INTERFACE)
  target_link_libraries(didedudu_sqlite INTERFACE SQLite::SQLite3)
endif()

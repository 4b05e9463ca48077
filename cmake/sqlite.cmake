# SQLite: every build (Linux, Windows, sanitizer, fuzz, benchmarks) compiles
# the same pinned amalgamation, which scripts/fetch_sqlite.sh fetches into
# third_party/sqlite (checked by SHA-256, cached, never committed). The
# system's libsqlite3 is never linked: its build options are not ours (Debian
# enables the FTS3 tokenizer interface, for one).
#
# The options below harden the library against the one untrusted input it
# gets, the SQL a player writes after the qeq word. Player SQL runs on the
# query worker's thread, which holds up the next query (never the relay)
# for as long as it runs, and SQLite checks its time limit only between
# virtual machine steps, so one function call must never run long: every
# value,
# pattern and statement is kept small enough that the most expensive call
# (a LIKE or GLOB pattern scanned along a value, instr, replace) takes
# milliseconds. The runtime limits that are tighter for player SQL than for
# our own statements are set in src/db, as are its heap budget and the
# deadline that also holds while a statement compiles
# (src/db/allocation_guard.h).
set(DIDEDUDU_SQLITE_DIR "${CMAKE_SOURCE_DIR}/third_party/sqlite" CACHE PATH
    "Directory holding the pinned sqlite3.c and sqlite3.h")
if(DIDEDUDU_SQLITE_DIR STREQUAL "${CMAKE_SOURCE_DIR}/third_party/sqlite")
  # Quick when the files are there and match; fetches them otherwise.
  execute_process(COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/fetch_sqlite.sh"
                  RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "The pinned SQLite amalgamation is missing and "
      "scripts/fetch_sqlite.sh could not fetch it (see above); it needs npm "
      "and the npm registry. Run it by hand, or set DIDEDUDU_SQLITE_DIR to a "
      "directory holding the same sqlite3.c and sqlite3.h.")
  endif()
endif()
if(NOT EXISTS "${DIDEDUDU_SQLITE_DIR}/sqlite3.c" OR
   NOT EXISTS "${DIDEDUDU_SQLITE_DIR}/sqlite3.h")
  message(FATAL_ERROR "No SQLite amalgamation in ${DIDEDUDU_SQLITE_DIR}; "
                      "run scripts/fetch_sqlite.sh")
endif()

add_library(didedudu_sqlite STATIC "${DIDEDUDU_SQLITE_DIR}/sqlite3.c")
target_include_directories(didedudu_sqlite SYSTEM PUBLIC "${DIDEDUDU_SQLITE_DIR}")
# Third-party code: it takes the options below, not the warnings and
# sanitizers of our own sources (it is tested upstream, and instrumenting it
# would only slow every test that loads the data set).
set_target_properties(didedudu_sqlite PROPERTIES COMPILE_OPTIONS "")
target_compile_definitions(didedudu_sqlite PRIVATE
  # One thread at a time uses the database (start-up, then only the query
  # worker, whose start orders the handover): no mutexes.
  SQLITE_THREADSAFE=0
  # No code from outside the program: load_extension() is not built.
  SQLITE_OMIT_LOAD_EXTENSION
  # Fewer functions for a player to reach: JSON and the compile-option
  # diagnostics are of no use to a qeq. FTS3/FTS5 (and with them
  # fts3_tokenizer(), which can overwrite a pointer) are not built either:
  # the amalgamation leaves them out unless SQLITE_ENABLE_FTS* is defined.
  SQLITE_OMIT_JSON
  SQLITE_OMIT_COMPILEOPTION_DIAGS
  SQLITE_OMIT_DEPRECATED
  SQLITE_DEFAULT_MEMSTATUS=0
  # Double-quoted strings stay strings in statements (players write
  # qeq where name like "%sword%"), never in the schema.
  SQLITE_DQS=1
  # Values: the longest value of the data set is 255 bytes and the longest
  # row 449; the schema's own text (1.4 KB) is stored as a value too. 4 KiB
  # keeps all of them with room, and bounds what one call can chew on.
  SQLITE_MAX_LENGTH=4096
  # printf('%.*c', 1000000000, 'x') makes at most 4096 characters, and %f
  # at most 4096 digits. Not lower: SQLite copies statement text with
  # "%.*s" (the schema into sqlite_master), which must never be cut.
  SQLITE_PRINTF_PRECISION_LIMIT=4096
  # A pattern is scanned once per position of the value it is matched
  # against: cost length x pattern. The longest name or description (73
  # bytes) fits between two wildcards with room.
  SQLITE_MAX_LIKE_PATTERN_LENGTH=128
  # A statement may not be longer than a value. Ours are a few words around
  # a player's argument (whose LIKE pattern is shorter still); player SQL
  # gets a tighter runtime limit.
  SQLITE_MAX_SQL_LENGTH=4096
  # How big the parts of one statement may be: far above what a player
  # types, far below what takes long to compile (or deep to recurse).
  SQLITE_MAX_EXPR_DEPTH=100
  SQLITE_MAX_COMPOUND_SELECT=50
  SQLITE_MAX_FUNCTION_ARG=100
  # The loader binds 38 values, nothing else binds any.
  SQLITE_MAX_VARIABLE_NUMBER=100
  # Only VACUUM attaches a database, when the build compacts the image of
  # the data set; every connection sets the runtime limit to 0 otherwise
  # (src/db), and player SQL may not attach in any case.
  SQLITE_MAX_ATTACHED=1
  # Sorts and temporary tables stay in memory, where the player's heap
  # budget (src/db) caps them, instead of spilling into files in /var/tmp.
  SQLITE_TEMP_STORE=3)

if(DIDEDUDU_SANITIZE OR DIDEDUDU_FUZZ)
  # Every allocation straight from malloc: lookaside slots and the page
  # cache's first block are carved out of larger blocks that AddressSanitizer
  # sees as one, so a read of a freed statement's name or value would go
  # unseen there.
  target_compile_definitions(didedudu_sqlite PRIVATE
    SQLITE_DEFAULT_LOOKASIDE=0,0
    SQLITE_DEFAULT_PCACHE_INITSZ=0)
endif()

if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(didedudu_sqlite PRIVATE -w)
  include(CheckCCompilerFlag)
  # Checked by compiling and linking, so that a cross compiler whose runtime
  # lacks the stack protector (libssp) leaves it out instead of failing.
  check_c_compiler_flag(-fstack-protector-strong DIDEDUDU_HAVE_STACK_PROTECTOR)
  if(DIDEDUDU_HAVE_STACK_PROTECTOR)
    target_compile_options(didedudu_sqlite PRIVATE -fstack-protector-strong)
    # The link step brings in the protector's runtime where it is separate.
    target_link_options(didedudu_sqlite INTERFACE -fstack-protector-strong)
  endif()
  # _FORTIFY_SOURCE needs the optimizer.
  target_compile_definitions(didedudu_sqlite PRIVATE
    $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

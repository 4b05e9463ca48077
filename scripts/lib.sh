# Shared helpers of the scripts; sourced, not run.

# ensure_packages PKG...: installs the Debian packages that are missing.
# Needs root for that; without root it only says what is missing.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "missing packages (run as root to install them): ${missing[*]}"
  fi
}

# ensure_sqlite_source: the pinned SQLite amalgamation that every build
# compiles, in third_party/sqlite (scripts/fetch_sqlite.sh); installs npm
# first when the files must be fetched and npm is missing.
ensure_sqlite_source() {
  scripts/fetch_sqlite.sh --check && return 0
  command -v npm >/dev/null || ensure_packages npm
  scripts/fetch_sqlite.sh
}

# ensure_build_libraries: the development files of the libraries that the
# Linux program links (OpenSSL, zlib). Every Linux build calls it first.
ensure_build_libraries() {
  ensure_packages libssl-dev zlib1g-dev
}

# build_linux DIR [cmake args...]: configures and builds quietly.
build_linux() {
  ensure_build_libraries || return 1
  local dir=$1; shift
  local log
  log=$(mktemp)
  if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
         cmake --build "$dir" -j"$(nproc)"; } >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    echo "build failed" >&2
    return 1
  fi
  rm -f "$log"
}

# record_ctest_summary LOG: records the passed and failed tests of ctest's
# summary line ("N% tests passed, F tests failed out of T") in LOG; fails
# when LOG holds no such line (ctest did not run to its end).
record_ctest_summary() {
  local summary total bad
  summary=$(grep -E '^[0-9]+% tests passed' "$1" | tail -1)
  total=$(echo "$summary" | sed -E 's/.* out of ([0-9]+).*/\1/')
  bad=$(echo "$summary" | sed -E 's/.*, ([0-9]+) tests? failed.*/\1/')
  [ -n "$total" ] && [ -n "$bad" ] || return 1
  record $((total - bad)) "$bad"
}

# start_xvfb FIRST [SIZE]: starts Xvfb on the first free display from
# :FIRST on, its screen SIZE (WxHxDEPTH, 1024x768x24 unless given); exports
# DISPLAY for it and sets xvfb_pid (the caller stops that Xvfb, and only
# that one); waits, up to 5 s, until the display takes connections.
start_xvfb() {
  local display=$1 size=${2:-1024x768x24}
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 "$size" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
}

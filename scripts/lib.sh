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

# build_linux DIR [cmake args...]: configures and builds quietly.
build_linux() {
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

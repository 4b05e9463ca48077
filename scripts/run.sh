#!/usr/bin/env bash
# Builds DideduDU for Linux (installing missing build packages when run as
# root) and runs it with the given arguments. Build output goes to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

ensure_packages build-essential cmake zlib1g-dev >&2
ensure_sqlite_source >&2
build_linux build >&2
exec build/didedudu "$@"

#!/usr/bin/env bash
# The Windows program, cross-built with mingw-w64 and run under wine on a
# virtual X display: the core's unit tests built for Windows, the
# Windows-only unit tests (registry, Winsock driver, clipboard, dialog
# logic), and the end-to-end scenarios of tests/win32/e2e.py, in which
# ui_driver.exe works the tray menu and the dialogs.
set -uo pipefail
. scripts/lib.sh
ensure_packages g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 xvfb xdotool \
  imagemagick googletest python3 cmake || exit 1
if ! command -v npm >/dev/null; then
  ensure_packages npm || exit 1  # fetch_sqlite.sh takes SQLite from npm
fi
for tool in wine x86_64-w64-mingw32-g++-posix Xvfb npm; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

log=$(mktemp)
# DIDEDUDU_TESTS=ON also undoes an OFF left in the build-win cache.
if ! DIDEDUDU_TESTS=ON JOBS=2 scripts/build-win.sh >"$log" 2>&1; then
  tail -40 "$log"
  rm -f "$log"
  echo "Windows build failed" >&2
  exit 1
fi
rm -f "$log"
echo "didedudu.exe: $(stat -c %s build-win/didedudu.exe) bytes"
# The program runs with no DLL beside it: it imports only the system's.
dlls=$(x86_64-w64-mingw32-objdump -p build-win/didedudu.exe |
  sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
echo "didedudu.exe imports: $(echo $dlls)"
if echo "$dlls" | grep -Eq 'zlib|libz|libgcc|libstdc|winpthread'; then
  echo "didedudu.exe needs a DLL of the build beside it" >&2
  exit 1
fi

# A display of our own; only the Xvfb started here is stopped at the end.
prefix=$(mktemp -d)
xvfb_pid=
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
start_xvfb 57
export WINEDEBUG=-all

passed=0
failed=0

# Unit tests: every gtest program of build-win/tests, in a fresh prefix.
start=$(date +%s%N)
WINEPREFIX="$prefix" wineboot -i >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver -w
echo "fresh wine prefix made in $(( ($(date +%s%N) - start) / 1000000 )) ms"
for exe in build-win/tests/*_tests.exe; do
  name=$(basename "$exe" .exe)
  out=$(mktemp)
  (cd build-win/tests && WINEPREFIX="$prefix" timeout 600 wine "./$name.exe" \
     --gtest_brief=1) >"$out" 2>&1
  rc=$?
  p=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$out" | tail -1)
  f=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?.*/\1/p' "$out" | tail -1)
  p=${p:-0}
  f=${f:-0}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then
    # Crashed or hung before its summary.
    f=1
  fi
  [ "$f" -ne 0 ] && cat "$out"
  echo "$name: $p passed, $f failed"
  passed=$((passed + p))
  failed=$((failed + f))
  rm -f "$out"
done

# End to end: didedudu.exe, a fake game server, a client, ui_driver.exe.
out=$(mktemp)
timeout 900 python3 tests/win32/e2e.py build-win 2>&1 | tee "$out"
p=$(sed -nE 's/^e2e: ([0-9]+) passed, ([0-9]+) failed/\1/p' "$out")
f=$(sed -nE 's/^e2e: ([0-9]+) passed, ([0-9]+) failed/\2/p' "$out")
rm -f "$out"
if [ -z "$p" ]; then
  p=0
  f=1
fi
passed=$((passed + p))
failed=$((failed + f))

echo "windows: $passed passed, $failed failed"
record "$passed" "$failed"

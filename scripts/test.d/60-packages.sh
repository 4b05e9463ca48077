#!/usr/bin/env bash
# What a player downloads: scripts/package.sh builds dist/, and each file
# is used as a player would. The installer runs silently under wine in a
# fresh prefix: install, start the installed program, install again over
# the running program, uninstall; the zip is listed; the Debian package is
# unpacked into a temporary root and its program and man page run; lintian
# checks the package. Reuses build-win/ of the Windows stage when present.
set -uo pipefail
. scripts/lib.sh
ensure_packages wine wine64 xvfb lintian man-db bsdextrautils python3 unzip file \
  || exit 1
for tool in wine wineserver Xvfb lintian man python3 unzip; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

stage_start=$(date +%s)
log=$(mktemp)
if ! bash scripts/package.sh >"$log" 2>&1; then
  tail -40 "$log"
  rm -f "$log"
  echo "packaging failed" >&2
  exit 1
fi
rm -f "$log"
version=$(sed -nE 's/^project\(didedudu VERSION ([0-9.]+)[ )].*/\1/p' CMakeLists.txt)
setup=dist/DideduDU-$version-setup.exe
zip=dist/DideduDU-$version-win64.zip
deb=dist/didedudu_${version}_amd64.deb
echo "packages built in $(($(date +%s) - stage_start)) s: $(cd dist && ls -s --block-size=K \
  "$(basename "$setup")" "$(basename "$zip")" "$(basename "$deb")" | tr '\n' ' ')"

tmp=$(mktemp -d)
prefix=$tmp/prefix
xvfb_pid=
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

passed=0
failed=0
# check NAME COMMAND...: one check; the command's output is shown when it
# fails.
check() {
  local name=$1 out=$tmp/check.out
  shift
  if "$@" >"$out" 2>&1; then
    passed=$((passed + 1))
    echo "ok: $name"
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
    sed 's/^/    /' "$out"
  fi
}
# expect WHAT ACTUAL WANTED: fails, saying so, unless they are equal.
expect() {
  [ "$2" = "$3" ] && return 0
  echo "$1: got '$2', wanted '$3'"
  return 1
}

# --- The Debian package.
root=$tmp/root
dpkg-deb -x "$deb" "$root"
# Run the unpacked program with a settings folder of its own.
didedudu() {
  HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/config "$root/usr/bin/didedudu" "$@"
}
deb_fields() {
  expect Package "$(dpkg-deb -f "$deb" Package)" didedudu &&
    expect Version "$(dpkg-deb -f "$deb" Version)" "$version" &&
    expect Architecture "$(dpkg-deb -f "$deb" Architecture)" amd64 || return 1
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  # Computed from the binary: the C and C++ libraries, OpenSSL and zlib; SQLite
  # is built in, so the system's must not be there.
  for lib in libc6 libstdc++6 libssl3 zlib1g; do
    [[ "$depends" == *"$lib ("* ]] || { echo "no $lib in Depends"; return 1; }
  done
  [[ "$depends" != *libsqlite3* ]] || { echo "libsqlite3 in Depends"; return 1; }
}
deb_files() {
  local listed
  listed=$(dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sort)
  expect "files" "$listed" "$(printf '%s\n' ./usr/bin/didedudu \
    ./usr/share/doc/didedudu/README.md.gz ./usr/share/doc/didedudu/changelog.gz \
    ./usr/share/doc/didedudu/copyright ./usr/share/man/man1/didedudu.1.gz)"
  file "$root/usr/bin/didedudu" | tee /dev/stderr | grep -q ', stripped' ||
    { echo "not stripped"; return 1; }
}
deb_version() { expect "--version" "$(didedudu --version)" "didedudu $version"; }
deb_query() {
  local out
  out=$(didedudu --no-mxp --query "item yeti") || { echo "exit status $?"; return 1; }
  echo "$out"
  grep -qi yeti <<<"$out" && ! grep -q "No matches found" <<<"$out"
}
man_page() {
  local page=$root/usr/share/man/man1/didedudu.1.gz text warnings
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
  for want in NAME SYNOPSIS COMMANDS OPTIONS "SETTINGS FILE" FILES \
    "EXIT STATUS" EXAMPLES "DideduDU $version" --check-data settings.conf \
    "qeq SQL" "loads WORDS"; do
    grep -qF -- "$want" <<<"$text" || { echo "the page lacks '$want'"; return 1; }
  done
  # Every option of --help has its entry.
  for option in $(didedudu --help | grep -oE -- '--[a-z-]+' | sort -u); do
    grep -qF -- "$option" <<<"$text" || { echo "the page lacks $option"; return 1; }
  done
}
lint() {
  local out
  out=$(lintian --info --no-tag-display-limit "$deb" 2>&1)
  echo "${out:-no tags}"
  lint_summary="lintian: $(grep -c '^E:' <<<"$out") errors, $(grep -c '^W:' <<<"$out") warnings"
  ! grep -q '^E:' <<<"$out"
}
check "deb: control fields and Depends" deb_fields
check "deb: files, stripped program" deb_files
check "deb: didedudu --version" deb_version
check "deb: didedudu --query \"item yeti\"" deb_query
check "deb: man -l didedudu.1" man_page
lint_start=$(date +%s)
lint_summary=
check "deb: lintian reports no error" lint
echo "$lint_summary in $(($(date +%s) - lint_start)) s"

# --- The zip.
zip_contents() {
  expect "files" "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" \
    "DideduDU-$version/ DideduDU-$version/README.txt DideduDU-$version/didedudu.exe "
  unzip -q "$zip" -d "$tmp/zip"
  cmp "$tmp/zip/DideduDU-$version/didedudu.exe" build-win/didedudu.exe &&
    grep -q "DideduDU $version" "$tmp/zip/DideduDU-$version/README.txt"
}
# The version resource and the About box text come from the same number.
exe_version() {
  python3 - "$tmp/zip/DideduDU-$version/didedudu.exe" "$version" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
version = sys.argv[2]
about = 'DideduDU Version ' + '.'.join(version.split('.')[:2])
for text in [about, version]:
    if text.encode('utf-16-le') not in data:
        sys.exit('no "%s" among the resources' % text)
EOF
}
check "zip: didedudu.exe and README.txt" zip_contents
check "zip: the program's version resource and About text" exe_version

# --- The installer, under wine in a fresh prefix on a display of our own.
start_xvfb 67
# No menu entries in the home folder, no offer to fetch Gecko or Mono.
export WINEDEBUG=-all WINEPREFIX="$prefix" \
  WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
wine_start=$(date +%s)
wineboot -i >/dev/null 2>&1
wineserver -w
echo "fresh wine prefix made in $(($(date +%s) - wine_start)) s"

install_dir="$prefix/drive_c/Program Files/DideduDU"
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/DideduDU.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\DideduDU'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
settings_key='HKCU\Software\Orlith EQ Proxy'
# A free port, so that no other test's proxy is in the way.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# regval KEY NAME: the value's data, or nothing (status 1) when it is not there.
regval() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -nE "s/^ +$2 +REG_[A-Z_]+ +//p" | grep .
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
# start_program: runs the installed program from another folder and waits
# for its service port.
start_program() {
  mkdir -p "$tmp/run"
  (cd "$tmp/run" && wine 'C:\Program Files\DideduDU\didedudu.exe' >/dev/null 2>&1 &)
  for _ in $(seq 300); do listening && return 0; sleep 0.2; done
  echo "nothing listens on port $port; windows programs running:"
  ps -eo args | grep -iE '^[a-z]:.*\.exe' | grep -v grep
  return 1
}
# The player's settings before the first install: the uninstaller keeps them.
wine reg add "$settings_key" /v 'service port' /t REG_DWORD /d "$port" /f >/dev/null 2>&1
wine reg add "$settings_key" /v 'host name' /t REG_SZ /d game.example.org /f >/dev/null 2>&1

silent_install() {
  timeout 300 wine "$setup" /S || { echo "setup exited with $?"; return 1; }
  for f in didedudu.exe README.txt uninstall.exe; do
    [ -f "$install_dir/$f" ] || { echo "no $f in Program Files\\DideduDU"; return 1; }
  done
  cmp "$install_dir/didedudu.exe" build-win/didedudu.exe || return 1
  [ -f "$shortcut" ] || { echo "no Start menu shortcut"; return 1; }
}
registered() {
  expect DisplayName "$(regval "$uninstall_key" DisplayName)" DideduDU &&
    expect DisplayVersion "$(regval "$uninstall_key" DisplayVersion)" "$version" &&
    expect Publisher "$(regval "$uninstall_key" Publisher)" "DideduDU developers" &&
    expect DisplayIcon "$(regval "$uninstall_key" DisplayIcon)" \
      'C:\Program Files\DideduDU\didedudu.exe,0' &&
    expect UninstallString "$(regval "$uninstall_key" UninstallString)" \
      '"C:\Program Files\DideduDU\uninstall.exe"' || return 1
  local size
  size=$(regval "$uninstall_key" EstimatedSize)
  echo "EstimatedSize: $size"
  [ $((size)) -gt 100 ] || { echo "EstimatedSize is too small"; return 1; }
  # The start at logon is off unless the player ticks it.
  ! regval "$run_key" DideduDU
}
install_over_running() {
  silent_install || return 1
  # The installer closed the running program through its window.
  ! listening || { echo "the old program still listens"; return 1; }
}
silent_uninstall() {
  # The uninstaller runs on from a copy in the temporary folder.
  timeout 120 wine 'C:\Program Files\DideduDU\uninstall.exe' /S ||
    { echo "uninstall exited with $?"; return 1; }
  timeout 120 wineserver -w
  [ ! -e "$install_dir" ] || { ls -la "$install_dir"; echo "Program Files\\DideduDU is still there"; return 1; }
  [ ! -e "$shortcut" ] || { echo "the Start menu shortcut is still there"; return 1; }
  ! listening || { echo "the program still listens"; return 1; }
  ! regval "$uninstall_key" DisplayName || { echo "still registered"; return 1; }
  ! regval "$run_key" DideduDU || { echo "the Run value is still there"; return 1; }
  expect "kept setting" "$(regval "$settings_key" 'host name')" game.example.org
}
check "setup /S: program, read-me, uninstaller, Start menu shortcut" silent_install
check "setup /S: registered in Apps & features, no Run value" registered
check "the installed program starts and listens on its port" start_program
check "setup /S over the running program closes it and installs" install_over_running
# As if the player had ticked "Start DideduDU when Windows starts".
wine reg add "$run_key" /v DideduDU /t REG_SZ \
  /d '"C:\Program Files\DideduDU\didedudu.exe"' /f >/dev/null 2>&1
check "the reinstalled program starts again" start_program
check "uninstall /S of the running program removes it, keeps the settings" \
  silent_uninstall

echo "packages: $passed passed, $failed failed in $(($(date +%s) - stage_start)) s"
record "$passed" "$failed"

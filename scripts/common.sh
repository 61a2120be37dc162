# Shared steps of scripts/launch, scripts/test and scripts/bench: install what is missing, build, and
# run Wine on a display. Sourced, not run.

PELLWICK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Selects the build (a folder in build/) that the Wine helpers below work on: its folder, its logs and
# the kind of its Wine prefix. Where Wine's 64-bit part is installed, a new prefix is a 64-bit one
# unless WINEARCH says otherwise.
use_build() {
  PELLWICK_BUILD=$PELLWICK_ROOT/build/$1
  PELLWICK_LOGS=$PELLWICK_BUILD/helper-logs
  case $1 in
    *x86_64*) PELLWICK_WINEARCH=win64 ;;
    *) PELLWICK_WINEARCH=win32 ;;
  esac
}
use_build i686

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Every package the scripts and tests use, each by name: apt may be set up to leave out what a
# package only recommends. Wine's own fonts and X extensions are among what it merely recommends.
PELLWICK_PACKAGES=(
  cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest
  wine wine32:i386 wine64 fonts-wine
  libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386 libxcomposite1:i386 libxfixes3:i386
  libxinerama1:i386
  libxrender1:amd64 libxrandr2:amd64 libxi6:amd64 libxcursor1:amd64 libxcomposite1:amd64 libxfixes3:amd64
  libxinerama1:amd64
  xvfb evilwm
)
# What scripts/lint adds: clang 16 and its lld (std::source_location needs clang 15 or later; Debian's
# plain "clang" is 14), clang-tidy of the same version, and cppcheck.
PELLWICK_LINT_PACKAGES=(clang-16 lld-16 clang-tidy-16 cppcheck)

# Installs, from Debian's packages, whatever of the packages named (PELLWICK_PACKAGES unless named)
# is not there yet.
install_missing() {
  local missing=()
  local package
  [ $# -gt 0 ] || set -- "${PELLWICK_PACKAGES[@]}"
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Builds one preset (mingw-i686 unless named) with warnings as errors.
build() {
  local preset=${1:-mingw-i686}
  local folder=$PELLWICK_ROOT/build/${preset#mingw-}
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    (cd "$PELLWICK_ROOT" && cmake --preset "$preset" -DPELLWICK_WERROR=ON >/dev/null)
  fi
  cmake --build "$folder"
}

# Fails, naming the helper and showing what it said, unless the process is still alive.
require_alive() {
  local name=$1 pid=$2 log=$3
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "error: $name (pid $pid) is not running." >&2
    [ -s "$log" ] && sed 's/^/  /' "$log" >&2
    return 1
  fi
}

# Runs a command, and every process it starts, in an address space laid out without randomization
# where the system allows it. A 64-bit Wine process maps the shared user data at a fixed address
# (0x7ffe0000) early in its start; Linux places a new program's heap anywhere in a gigabyte above the
# Wine loader (0x7d000000), and where the heap has taken that address first, the process ends before
# it has started and its parent's CreateProcess fails with "Internal error" (about once in thousands
# of starts). Nothing in Wine's own layout of the Windows side is random, so nothing else changes.
fixed_layout() {
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    setarch "$(uname -m)" -R "$@"
  else
    "$@"
  fi
}

# Wine in the build's own prefix, with one persistent server: each program then starts quickly, and
# Wine's background services never hold a caller's pipes open.
WINESERVER_PID=
wine_start() {
  export WINEPREFIX=$PELLWICK_BUILD/wineprefix WINEARCH=$PELLWICK_WINEARCH WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$PELLWICK_LOGS"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix (once)..."
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
  fi
  # In the foreground of a background job, so that its pid is the server's own and can be checked.
  wineserver -f -p </dev/null >/dev/null 2>"$PELLWICK_LOGS/wineserver.log" &
  WINESERVER_PID=$!
  wineboot </dev/null >/dev/null 2>&1
  require_alive wineserver "$WINESERVER_PID" "$PELLWICK_LOGS/wineserver.log"
}

wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  WINESERVER_PID=
  return 0
}

# An X server for the windows, unless the caller already has a display. A small window manager runs
# on it: without one, Wine waits two seconds for every top-level window it destroys.
XVFB_PID=
WM_PID=
display_start() {
  if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != "--private" ]; then return 0; fi
  mkdir -p "$PELLWICK_LOGS"
  local fifo number=
  fifo=$(mktemp -u) && mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null \
    2>"$PELLWICK_LOGS/xvfb.log" &
  XVFB_PID=$!
  read -r number <"$fifo" || true
  rm -f "$fifo"
  [ -n "$number" ] || { require_alive Xvfb "$XVFB_PID" "$PELLWICK_LOGS/xvfb.log" || return 1; }
  export DISPLAY=:$number
  # "fixed" is built into the X server; the window manager's default font comes from a package
  # that a machine may lack.
  evilwm -fn fixed </dev/null >/dev/null 2>"$PELLWICK_LOGS/evilwm.log" &
  WM_PID=$!
  sleep 0.5
  require_alive Xvfb "$XVFB_PID" "$PELLWICK_LOGS/xvfb.log"
  require_alive evilwm "$WM_PID" "$PELLWICK_LOGS/evilwm.log"
}

display_stop() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  WM_PID= XVFB_PID=
  return 0
}

# The EXIT trap of every script: stops what was started and keeps the script's own exit status.
cleanup() {
  local status=$?
  set +e
  wine_stop
  display_stop
  exit "$status"
}

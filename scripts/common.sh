# Shared steps of scripts/launch and scripts/test: install what is missing, build, and run Wine.
# Sourced, not run.

PELLWICK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PELLWICK_BUILD=$PELLWICK_ROOT/build/i686

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs, from Debian's packages, whatever of the toolchain, Wine and Xvfb is not there yet.
install_missing() {
  local wanted=(cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest
                wine wine32:i386 xvfb evilwm)
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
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

# Wine in the build's own prefix, with one persistent, booted server: each program then starts
# quickly, and Wine's background services never hold a caller's pipes open.
wine_start() {
  export WINEPREFIX=$PELLWICK_BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix (once)..."
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1
}

wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
}

# An X server for the windows, unless the caller already has a display. A small window manager runs
# on it: without one, Wine waits two seconds for every top-level window it destroys.
XVFB_PID=
WM_PID=
display_start() {
  if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != "--private" ]; then return 0; fi
  local fifo
  fifo=$(mktemp -u) && mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=:$number
  evilwm </dev/null >/dev/null 2>&1 &
  WM_PID=$!
}

display_stop() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  WM_PID= XVFB_PID=
}

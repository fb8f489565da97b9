#!/usr/bin/env bash
# Puts rustup's toolchain on PATH and installs, from Debian's archive, what one
# command of ./x needs, only when it is missing. Sourced by ./x after it has
# read its argument:
#   zarn_setup example   a C++ compiler for build.rs, nothing else
#   zarn_setup test      also CMake, Ninja, clang and its sanitizer runtimes,
#                        GoogleTest, and the crates the syntax corpus test reads
#   zarn_setup bench     also CMake, Ninja and Google Benchmark
set -euo pipefail

zarn_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

zarn_setup() {
  local command=$1

  # Rust: rustup installs into the home folder; CI's PATH may lack it.
  local dir
  for dir in "${CARGO_HOME:-$HOME/.cargo}/bin" "$HOME/.cargo/bin"; do
    case ":$PATH:" in *":$dir:"*) ;; *) [ -d "$dir" ] && PATH="$dir:$PATH" ;; esac
  done
  export PATH
  if ! command -v cargo >/dev/null 2>&1; then
    echo "setup: cargo not found (install Rust with rustup: the crates need 1.82 or later, the tests expect the diagnostics of stable 1.95)" >&2
    exit 2
  fi

  local packages=()
  # build.rs runs CXX, else c++; Debian's g++ provides c++.
  if [ -z "${CXX:-}" ] && ! command -v c++ >/dev/null 2>&1; then
    packages+=(g++)
  fi
  case "$command" in
    example) ;;
    test)
      packages+=(g++ clang cmake ninja-build libgtest-dev libgmock-dev libclang-rt-14-dev clang-format-14)
      # The build rules' cross compiles for Windows (MinGW-w64, clang-cl
      # with llvm-lib), and the derive built against LLVM's C++ runtime, as on
      # macOS.
      packages+=(g++-mingw-w64-x86-64-posix clang-tools-14 llvm-14 libc++-dev libc++abi-dev)
      local pkg
      while read -r pkg; do
        case "$pkg" in ''|'#'*) ;; *) packages+=("$pkg") ;; esac
      done < "$zarn_root/scripts/corpus-packages.txt"
      ;;
    bench) packages+=(g++ cmake ninja-build libbenchmark-dev) ;;
    *) echo "setup: unknown command $command" >&2; exit 2 ;;
  esac

  if ! command -v dpkg-query >/dev/null 2>&1; then
    [ ${#packages[@]} -eq 0 ] || echo "setup: not a Debian system; make sure these (Debian names) are installed: ${packages[*]}" >&2
    return 0
  fi
  local missing=() pkg
  for pkg in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "setup: installing ${missing[*]}" >&2
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # apt's output, debconf's notes on stderr included, is shown only when
  # apt fails; it waits for another apt to finish rather than failing.
  local log
  log=$(mktemp)
  if ! { "${sudo_cmd[@]}" apt-get update -qq &&
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
      -o DPkg::Lock::Timeout=300 "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "setup: apt-get could not install ${missing[*]}" >&2
    exit 2
  fi
  rm -f "$log"
}

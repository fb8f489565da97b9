#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's archive, only when
# it is missing, and puts rustup's toolchain on PATH. Sourced by ./x.
set -euo pipefail

zarn_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Rust: rustup installs into the home folder; CI's PATH may lack it.
for dir in "${CARGO_HOME:-$HOME/.cargo}/bin" "$HOME/.cargo/bin"; do
  case ":$PATH:" in *":$dir:"*) ;; *) [ -d "$dir" ] && PATH="$dir:$PATH" ;; esac
done
export PATH
if ! command -v cargo >/dev/null 2>&1; then
  echo "setup: cargo not found (install Rust with rustup, stable 1.95 or later)" >&2
  exit 2
fi

# Debian packages: the C++ toolchain and test libraries, the sanitizer
# runtimes, and the crates whose sources the syntax corpus test reads.
packages=(g++ clang cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev
          libclang-rt-14-dev)
if [ -f "$zarn_root/scripts/corpus-packages.txt" ]; then
  while read -r pkg; do
    case "$pkg" in ''|'#'*) ;; *) packages+=("$pkg") ;; esac
  done < "$zarn_root/scripts/corpus-packages.txt"
fi
missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

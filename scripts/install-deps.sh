#!/usr/bin/env bash
# Installs the Debian packages the build and tests need; does nothing when all are present.
set -euo pipefail

# strace lets the file tests kill a fit, or fail one of its calls, at a chosen system call.
packages=(cmake ninja-build g++ make ccache lld libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev libbenchmark-dev strace)
case "${1:-}" in
-h | --help)
    echo "usage: scripts/install-deps.sh"
    echo
    echo "Installs, through apt-get (with sudo when not root), whichever of these Debian packages"
    echo "the build and the tests need is missing: ${packages[*]}."
    echo "Does nothing when all are present. Every make target runs it first."
    exit 0
    ;;
esac
if [ "$#" -gt 0 ]; then
  echo "install-deps: unknown argument '$1' (usage: scripts/install-deps.sh [--help])" >&2
  exit 2
fi
if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps: no dpkg-query: this installer needs a Debian-like system; install by hand: ${packages[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "install-deps: missing packages (${missing[*]}) and no root rights or sudo to install them" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo_cmd[@]}" apt-get update -qq; then
  echo "install-deps: apt-get update failed; install by hand: ${missing[*]}" >&2
  exit 1
fi
if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install-deps: apt-get install failed for: ${missing[*]}" >&2
  exit 1
fi

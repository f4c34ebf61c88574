#!/usr/bin/env bash
# Configures and builds one build folder. Sourced by scripts/test and scripts/run.
set -euo pipefail

BRIS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$BRIS_ROOT"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1

# bris_build <build-folder> [cmake options...]
bris_build() {
  local dir="$1"; shift
  cmake -S "$BRIS_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

#!/usr/bin/env bash
# Fails when the program given (veldran) needs the shared C++ runtime (libstdc++, libgcc_s) at
# start-up: it links them in, as their dynamic linking costs more than the rest of its start.
# Usage: tests/no_shared_cxx_runtime.sh PROGRAM
set -euo pipefail
program=$1
needed=$(readelf -d "$program" | grep NEEDED) || { echo "no NEEDED entries in $program" >&2; exit 1; }
if found=$(grep -E 'libstdc\+\+|libgcc_s' <<<"$needed"); then
  echo "$program needs the shared C++ runtime:" >&2
  echo "$found" >&2
  exit 1
fi
echo "$program needs no shared C++ runtime"

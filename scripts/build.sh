#!/usr/bin/env bash
# Configures and builds one build folder; every build of the scripts goes through here:
#   scripts/build.sh [--windows i686|x86_64] [--source <folder>] <folder> [cmake options...] [-- build options...]
# --windows: the Windows cross build for that processor (its toolchain file, and
#   Xerces-C for Windows from scripts/xerces-windows.sh), of type Release;
#   otherwise of type RelWithDebInfo. --source: another CMake project than this one.
# Build options go to cmake --build (e.g. -- --target KZ4Xelqdesk). The configure
# output is kept in <folder>/configure.log and shown when it fails. OMBRIX_JOBS
# sets the number of parallel jobs (scripts/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
source=. configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
while [ $# -gt 0 ]; do
  case $1 in
    --windows)
      xerces=$(scripts/xerces-windows.sh "$2")
      configure=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-"$2".cmake -DCMAKE_BUILD_TYPE=Release
                 -DOMBRIX_XERCES_WINDOWS="$xerces")
      shift 2 ;;
    --source) source=$2; shift 2 ;;
    *) break ;;
  esac
done
dir=$1; shift
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  configure+=("$1"); shift
done
[ $# -eq 0 ] || shift
mkdir -p "$dir"
log=$dir/configure.log
if ! cmake -S "$source" -B "$dir" "${configure[@]}" >"$log" 2>&1; then
  cat "$log" >&2
  echo "build.sh: configuring $dir failed; its output is in $log" >&2
  exit 1
fi
cmake --build "$dir" -j"$jobs" "$@"

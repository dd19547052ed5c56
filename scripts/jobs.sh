# Sourced by the scripts: sets jobs, the number of parallel jobs of every build
# and test run, to $OMBRIX_JOBS, by default the number of processors.
jobs=${OMBRIX_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "OMBRIX_JOBS='$jobs' is not a number of jobs" >&2
  exit 2
fi

#!/usr/bin/env bash
# Start-up time and memory of vrt in a real window against headless.
#
#   bench/window_startup.sh PATH/TO/vrt [RUNS]
#
# Runs a minimal 800x600 game (it starts and ends at once) RUNS times
# (default 11) in a window on an Xvfb server of its own and RUNS times
# headless, and prints the median wall time and the median peak resident
# memory of each. The engine's own sleeps take 0.505 s of every windowed run
# (500 ms after showing the window, 5 ms before the game starts); headless
# runs sleep on a virtual clock. VRT_RENDERER (software, accelerated, auto)
# chooses how the windowed runs present. Builds nothing; not run by ctest.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 PATH/TO/vrt [RUNS]" >&2
  exit 2
fi
vrt=$(realpath "$1")
runs=${2:-11}
if [ ! -x "$vrt" ]; then
  echo "$0: $1 is not an executable" >&2
  exit 2
fi
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "$0: RUNS must be a positive number" >&2
  exit 2
fi
if [ ! -x /usr/bin/time ]; then
  echo "$0: /usr/bin/time is missing (Debian package 'time', see scripts/install-deps.sh)" >&2
  exit 2
fi

# One X server for every run, so its start is not measured. Without
# -noreset it would rebuild its keyboard map (running xkbcomp) each time the
# last client leaves, during the next run's start.
if [ -z "${VRT_BENCH_IN_XVFB:-}" ]; then
  export VRT_BENCH_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$vrt" "$runs"
fi

game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
printf ';mode800\r\n*define\r\ngame\r\n*start\r\nend\r\n' >"$game/0.txt"
# The engine's single-instance lock lives there: another engine running on
# the machine (a test suite, say) must not stop these runs at a message box.
export XDG_RUNTIME_DIR="$game/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Prints "SECONDS KIB" for one run of vrt with the given arguments.
measure() {
  local rss_file="$game/rss" start end
  start=$EPOCHREALTIME
  if ! timeout 60 /usr/bin/time -f %M -o "$rss_file" "$vrt" "$@" "$game" >/dev/null 2>"$game/err"; then
    echo "$0: vrt $* failed:" >&2
    cat "$game/err" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  echo "$start $end $(tail -n 1 "$rss_file")" | awk '{ printf "%.6f %d\n", $2 - $1, $3 }'
}

# Median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

report() {
  local label=$1
  shift
  local results="$game/results"
  : >"$results"
  for _ in $(seq "$runs"); do measure "$@" >>"$results"; done
  local wall rss
  wall=$(cut -d' ' -f1 "$results" | median)
  rss=$(cut -d' ' -f2 "$results" | median)
  awk -v label="$label" -v wall="$wall" -v rss="$rss" -v runs="$runs" 'BEGIN {
    printf "%-9s median of %d runs: wall %.3f s, peak RSS %.1f MiB\n", label, runs, wall, rss / 1024 }'
}

echo "renderer: VRT_RENDERER=${VRT_RENDERER:-auto}"
report window
report headless --headless

# busy-loops.sh: busy loops of the shell beside the game, for the benchmarks that measure it on a
# busy machine. Sourced; the loops run on the cores the sourcing script is allowed (taskset).
# vsm_start_busy <n>: starts n busy loops. vsm_end_busy: ends those started (a script's EXIT trap
# calls it too, so that none outlives the script).
vsm_busy=()
vsm_start_busy() {
  local _
  for _ in $(seq "${1:-0}"); do
    (while :; do :; done) &
    vsm_busy+=($!)
  done
}
vsm_end_busy() {
  local pid
  for pid in "${vsm_busy[@]}"; do kill "$pid" 2>/dev/null; done
  vsm_busy=()
}

# Sourced by the benchmarks that install under Wine. wine_peak_kb PID PATTERN waits until the Wine
# launcher PID has ended (the caller, its parent, then reaps it with wait) and prints the highest
# resident size (VmHWM, in KB) any process whose command line matches PATTERN reached meanwhile:
# Wine hands the program to a process of its own, so its peak is read from /proc while it runs.
# The pattern should name the installer's own path, so that another program called setup.exe on
# the machine is not counted.
wine_peak_kb() {
  local launcher=$1 pattern=$2 kb=0 pid hwm
  while kill -0 "$launcher" 2>/dev/null; do
    for pid in $(pgrep -f "$pattern" || true); do
      hwm=$(sed -n 's/VmHWM:\s*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null || echo 0)
      [ "${hwm:-0}" -gt "$kb" ] && kb=$hwm
    done
    sleep 0.1
  done
  echo "$kb"
}

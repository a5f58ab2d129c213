#!/usr/bin/env bash
# Starts or ends the desktop keeper (DesktopKeeper.cpp) of one test run.
#   desktop_keeper.sh start WINE_RUN KEEPER_EXE STATE_DIR
#   desktop_keeper.sh stop STATE_DIR
set -uo pipefail
case "$1" in
  start)
    wine_run=$2 keeper=$3 state=$4
    mkdir -p "$state"
    # One from an earlier run that was interrupted before its end ends when its file goes.
    rm -f "$state/ready" "$state/pid"
    # Detached from this test's output and from every other descriptor ctest left open, so that
    # neither the keeper nor the desktop manager it starts holds the test's output open.
    (
      for fd in /proc/$BASHPID/fd/*; do
        fd=${fd##*/}
        [ "$fd" -gt 2 ] && eval "exec $fd>&-"
      done
      exec setsid "$wine_run" "$keeper" "Z:$state/ready" </dev/null >/dev/null 2>&1
    ) &
    echo $! > "$state/pid"
    for _ in $(seq 600); do
      [ -e "$state/ready" ] && exit 0
      kill -0 "$(cat "$state/pid")" 2>/dev/null || { echo "the desktop keeper ended early"; exit 1; }
      sleep 0.1
    done
    echo "the desktop keeper did not start within a minute"
    exit 1
    ;;
  stop)
    # The keeper ends by itself once its file is gone.
    state=$2
    rm -f "$state/ready" "$state/pid"
    exit 0
    ;;
esac
echo "usage: $0 start WINE_RUN KEEPER_EXE STATE_DIR | stop STATE_DIR" >&2
exit 2

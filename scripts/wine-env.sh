# Sourced by the scripts: the environment every Wine run of this project uses. A prefix of our own
# (never ~/.wine), a scratch HOME whose Desktop the prefix links to, the Chinese ANSI code page (936)
# through the zh_CN locale unless POS_WINE_LOCALE names another, and no Mono/Gecko installers or
# menu builder. No crash debugger either: a program that crashes ends at once with its error
# instead of waiting for a debugger that nobody attaches, so a crashing test fails in seconds
# rather than at its time-out.
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINE_SCRATCH="${WINE_SCRATCH:-$project_root/build/wine}"
export WINEPREFIX="${WINEPREFIX:-$WINE_SCRATCH/prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d"
# POS_WINE_LOCALE runs one program under another locale, and so another ANSI code page (the tests
# of code-page independence: en_US.UTF-8 is 1252, ja_JP.UTF-8 932, zh_TW.UTF-8 950).
export LANG=${POS_WINE_LOCALE:-zh_CN.UTF-8}
export LC_ALL=$LANG
export HOME="$WINE_SCRATCH/home"
mkdir -p "$HOME/Desktop"

# Which Wine loader: /usr/bin/wine prefers Wine's 32-bit half, which a kernel without 32-bit
# support cannot start ("Exec format error" on every call). There the 64-bit loader is named
# directly, also as the loader Wine starts its own processes with (WINELOADER), and a `wine` of
# ours comes first on PATH, so the helpers and tests that call `wine` reach it too. The probe's
# answer is kept in POS_32BIT_PROGRAMS (yes or no) for the processes started from here.
if [ -z "${POS_32BIT_PROGRAMS:-}" ]; then
  if bash "$project_root/scripts/probe-32bit" 2>/dev/null; then
    POS_32BIT_PROGRAMS=yes
  else
    POS_32BIT_PROGRAMS=no
  fi
  export POS_32BIT_PROGRAMS
fi
if [ "$POS_32BIT_PROGRAMS" = yes ]; then
  export POS_WINE=wine
else
  POS_WINE=$(command -v wine64 2>/dev/null || echo /usr/lib/wine/wine64)
  export POS_WINE WINELOADER=$POS_WINE
  # Written beside its name and renamed over it: tests running at once source this file too, and
  # none of them may find the shim half written.
  shim="#!/bin/sh
exec \"$POS_WINE\" \"\$@\""
  if [ "$(cat "$WINE_SCRATCH/bin/wine" 2>/dev/null)" != "$shim" ]; then
    mkdir -p "$WINE_SCRATCH/bin"
    printf '%s\n' "$shim" > "$WINE_SCRATCH/bin/wine.$$"
    chmod +x "$WINE_SCRATCH/bin/wine.$$"
    mv -f "$WINE_SCRATCH/bin/wine.$$" "$WINE_SCRATCH/bin/wine"
  fi
  case ":$PATH:" in
    *":$WINE_SCRATCH/bin:"*) ;;
    *) export PATH="$WINE_SCRATCH/bin:$PATH" ;;
  esac
fi

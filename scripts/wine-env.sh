# Sourced by the scripts: the environment every Wine run of this project uses. A prefix of our own
# (never ~/.wine), a scratch HOME whose Desktop the prefix links to, the Chinese ANSI code page (936)
# through the zh_CN locale, and no Mono/Gecko installers or menu builder. No crash debugger
# either: a program that crashes ends at once with its error instead of waiting for a debugger that
# nobody attaches, so a crashing test fails in seconds rather than at its time-out.
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINE_SCRATCH="${WINE_SCRATCH:-$project_root/build/wine}"
export WINEPREFIX="${WINEPREFIX:-$WINE_SCRATCH/prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d"
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8
export HOME="$WINE_SCRATCH/home"
mkdir -p "$HOME/Desktop"

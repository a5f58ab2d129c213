#pragma once
// The demo product's programs are stand-ins: each shows one small window that says what it stands
// for, so that a person (or a test through the window's caption) sees which program started.

#include <windows.h>

namespace demo {

// Registers a window class, shows a 640x240 window with `caption` in a band at its top and one line
// of `text` below, and runs its message loop until the window is closed. Returns the process's exit
// code.
int RunStandInWindow(HINSTANCE instance, const wchar_t* className, const wchar_t* caption, const wchar_t* text,
                     int showCommand);

} // namespace demo

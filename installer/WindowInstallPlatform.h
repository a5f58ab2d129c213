#pragma once

#include "install/win32/Win32InstallPlatform.h"

#include <windows.h>

#include <atomic>

// The real platform for the window's install job, whose message box belongs to the window: it is
// owned by the window (so it stays in front of it and goes with it), and while it shows,
// `showing` is set, so that the install button starts no second job and no second box. The window
// stays usable meanwhile: the user may change the folder and the role before closing the box.
class WindowInstallPlatform final : public Win32InstallPlatform {
public:
    WindowInstallPlatform(HWND owner, std::atomic<bool>& showing) : m_owner(owner), m_showing(showing) {}

    // Shown on the job's thread, as before: the window's own loop keeps running.
    void ShowMessage(const char* text, const char* caption) override;

private:
    HWND m_owner;
    std::atomic<bool>& m_showing;
};

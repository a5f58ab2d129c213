#include "WindowInstallPlatform.h"

#include "install/win32/ShellCalls.h"

namespace {

// How often the box's loop gives the window its input back.
constexpr UINT kEnableInterval = 50;

// A modal box disables its owner. The settings stay usable while the job's box shows, so a timer
// of the job's thread (dispatched by the box's own loop) enables the window again; the box stays
// in front of it as the window's own.
thread_local HWND t_owner = nullptr;

void CALLBACK KeepOwnerEnabled(HWND, UINT, UINT_PTR, DWORD)
{
    if (t_owner && !::IsWindowEnabled(t_owner))
        ::EnableWindow(t_owner, TRUE);
}

// The thread timer, killed however the box ends.
class ScopedThreadTimer {
public:
    explicit ScopedThreadTimer(TIMERPROC proc) : m_id(::SetTimer(nullptr, 0, kEnableInterval, proc)) {}
    ~ScopedThreadTimer()
    {
        if (m_id)
            ::KillTimer(nullptr, m_id);
    }
    ScopedThreadTimer(const ScopedThreadTimer&) = delete;
    ScopedThreadTimer& operator=(const ScopedThreadTimer&) = delete;

private:
    UINT_PTR m_id;
};

} // namespace

void WindowInstallPlatform::ShowMessage(const char* text, const char* caption)
{
    m_showing = true;
    t_owner = m_owner;
    {
        ScopedThreadTimer timer(&KeepOwnerEnabled);
        ShowMessageBox(m_owner, text, caption, MB_OK | MB_ICONINFORMATION);
    }
    t_owner = nullptr;
    m_showing = false;
}

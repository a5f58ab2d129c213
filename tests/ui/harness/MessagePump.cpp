/*
 * Drains the calling thread's message queue without blocking, and builds on that a timed wait that
 * tests the caller's condition after each drain.
 */
#include "tests/ui/harness/MessagePump.h"

#include "ui/manager/CUIManager.h"

#include <windows.h>

namespace testutil {

bool PumpMessages()
{
    bool quit = false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
            continue;
        }
        if (SkinUI::CUIManager::PreTranslateMessage(&message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return quit;
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds, bool* quit)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        // PumpMessages stands first in the condition, so messages are handled even when quit is
        // null.
        if (PumpMessages() && quit)
            *quit = true;
        if (done())
            return true;
        // Unsigned subtraction survives the tick count wrapping: start 0xFFFFFFF0 and now 0x10
        // give 32 ms.
        if (::GetTickCount() - start >= DWORD(milliseconds))
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

} // namespace testutil

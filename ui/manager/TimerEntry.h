#pragma once

#include <windows.h>

#include <cstdint>

namespace SkinUI {

class CControlUI;

// One timer a control started through CUIManager::SetTimer. A killed entry stays in the list so
// that starting the same timer again reuses its native id.
struct TimerEntry {
    CControlUI* control = nullptr;
    uint32_t id = 0;       // the id the control chose
    HWND window = nullptr; // the native window the timer runs on
    UINT_PTR nativeId = 0;
    bool killed = false;
};

} // namespace SkinUI

#pragma once

#include <windows.h>

namespace SkinUI {

// Sees window messages (CUIManager::AddFilter) or queued messages (AddPreFilter) before the
// manager handles them. Setting `handled` takes the message; the answer becomes its result.
class IMessageFilterUI {
public:
    virtual LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
    virtual ~IMessageFilterUI() = default;
};

} // namespace SkinUI

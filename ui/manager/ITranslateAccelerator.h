#pragma once

#include <windows.h>

namespace SkinUI {

// Offered every queued message of its manager's window before translation; answering 0 takes it.
class ITranslateAccelerator {
public:
    virtual LRESULT TranslateAccelerator(MSG* message) = 0;
    virtual ~ITranslateAccelerator() = default;
};

} // namespace SkinUI

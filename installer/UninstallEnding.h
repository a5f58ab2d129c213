#pragma once
// What the uninstaller window does once a removal has returned: the text of its message box,
// whether the user may try again from the confirmation panel, and otherwise the program's exit
// code. A plain function of the result, so the window's ends are tested without a window.

#include "install/Uninstall.h"

#include <string>

namespace installer {

struct UninstallEnding {
    std::string text; // the message box's text, GBK
    // A refusal (the client or the server runs, another installer or uninstaller is at work)
    // changed nothing: the window goes back to its confirmation panel after the box.
    bool backToConfirmation = false;
    int exitCode = kUninstallRemoved; // when the window closes after the box
};

// The removal's own message when it has one; a clean removal says that the product is removed.
// Should a result come without the message its outcome calls for, the window still says what
// happened, in the same texts the removal uses.
UninstallEnding EndingOf(const UninstallResult& result, const UninstallTarget& target);

} // namespace installer

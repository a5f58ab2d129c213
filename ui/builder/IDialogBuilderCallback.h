#pragma once

namespace SkinUI {

class CControlUI;

// Supplies controls for element names the skin builder's class table does not know. The skinned
// window base answers none for every name; a window class may override it.
class IDialogBuilderCallback {
public:
    // A new control for the element `elementName`, or null to have the element (and everything
    // inside it) skipped.
    virtual CControlUI* CreateControl(const char* elementName) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

} // namespace SkinUI

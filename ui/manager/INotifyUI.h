#pragma once

namespace SkinUI {

struct UINotifyMsg;

// Window code that receives every notification of a manager's controls (after the sender's own
// OnNotify delegates), registered with CUIManager::AddNotifyReceiver.
class INotifyUI {
public:
    virtual void Notify(UINotifyMsg& message) = 0;
    virtual ~INotifyUI() = default;
};

} // namespace SkinUI

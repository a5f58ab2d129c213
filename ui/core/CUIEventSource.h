#pragma once

#include "ui/core/CDelegate.h"
#include "ui/core/CUIPtrArray.h"

namespace SkinUI {

// An ordered list of delegates, owned by the source. There is no removal: delegates live as long
// as the source does.
class CUIEventSource {
public:
    CUIEventSource() = default;
    ~CUIEventSource();
    CUIEventSource(const CUIEventSource&) = delete;
    CUIEventSource& operator=(const CUIEventSource&) = delete;

    bool HasDelegates() const { return !m_delegates.IsEmpty(); }
    // Keeps a copy of `delegate` unless an equal one is already there; the caller keeps its own.
    void Add(const CDelegateBase& delegate);
    CUIEventSource& operator+=(const CDelegateBase& delegate)
    {
        Add(delegate);
        return *this;
    }
    // Calls the delegates in the order they were added until one answers false (then false). A
    // delegate added meanwhile is called in the same pass.
    bool Invoke(void* parameter);
    bool operator()(void* parameter) { return Invoke(parameter); }

private:
    CUIPtrArray m_delegates;
};

} // namespace SkinUI

/*
 * Keeps heap copies of delegates in an untyped pointer array, skips equal ones when adding, and
 * calls them in order until one stops the notification.
 */
#include "CUIEventSource.h"

namespace SkinUI {

CUIEventSource::~CUIEventSource()
{
    for (int i = 0; i < m_delegates.GetSize(); ++i)
        delete static_cast<CDelegateBase*>(m_delegates[i]);
}

void CUIEventSource::Add(const CDelegateBase& delegate)
{
    for (int i = 0; i < m_delegates.GetSize(); ++i) {
        const auto* present = static_cast<const CDelegateBase*>(m_delegates[i]);
        if (present && present->Equals(delegate))
            return;
    }
    // The array does not own what it holds, so when it cannot grow, the copy is deleted here and
    // the delegate stays unregistered.
    CDelegateBase* copy = delegate.Copy();
    if (!m_delegates.Add(copy))
        delete copy;
}

bool CUIEventSource::Invoke(void* parameter)
{
    for (int i = 0; i < m_delegates.GetSize(); ++i) {
        auto* delegate = static_cast<CDelegateBase*>(m_delegates[i]);
        if (delegate && !delegate->Invoke(parameter))
            return false;
    }
    return true;
}

} // namespace SkinUI

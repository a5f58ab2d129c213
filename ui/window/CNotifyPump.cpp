/*
 * Routes a notification to the handler whose table entry fits its type and sender.
 * DispatchNotification offers it first to the pumps registered for its virtual window, then to
 * this pump's own maps; DispatchToMaps walks from MessageMap through the base maps, and FindEntry
 * picks the entry within one map.
 */
#include "CNotifyPump.h"

#include "ui/controls/CControlUI.h"

namespace SkinUI {

const NotifyMap* CNotifyPump::ClassNotifyMap()
{
    // An empty table with no base map: a walk that gets here finds nothing and ends.
    static const NotifyMapEntry entries[] = { NotifyMapEntry::End() };
    static const NotifyMap map { nullptr, entries };
    return &map;
}

const NotifyMap* CNotifyPump::MessageMap() const { return ClassNotifyMap(); }

bool CNotifyPump::AddVirtualWnd(const char* name, CNotifyPump* pump)
{
    // An empty name could never be reached, since DispatchNotification skips messages without a
    // virtual window.
    if (name == nullptr || *name == '\0' || pump == nullptr)
        return false;
    return m_virtualWindows.Insert(name, pump);
}

bool CNotifyPump::RemoveVirtualWnd(const char* name) { return m_virtualWindows.Remove(name); }

// An entry naming the sender wins at once, wherever it stands; one without a name is the fallback.
// The table must close with an End entry.
const NotifyMapEntry* CNotifyPump::FindEntry(const NotifyMapEntry* table, const char* type, const char* senderName)
{
    const NotifyMapEntry* anySender = nullptr;
    for (const NotifyMapEntry* entry = table; entry->signature != NotifySignature::End; ++entry) {
        if (entry->type.Compare(type) != 0)
            continue;
        if (entry->controlName.IsEmpty())
            anySender = entry; // a later such entry replaces an earlier one
        else if (entry->controlName.Compare(senderName) == 0)
            return entry;
    }
    return anySender;
}

bool CNotifyPump::DispatchToMaps(UINotifyMsg& message)
{
    const CUIString senderName = message.sender != nullptr ? message.sender->GetName() : CUIString();
    // The first map with a fitting entry decides, so its fallback entry beats an exact one in a
    // base map.
    for (const NotifyMap* map = MessageMap(); map != nullptr; map = map->baseMap ? map->baseMap() : nullptr) {
        const NotifyMapEntry* entry = FindEntry(map->entries, message.type, senderName);
        if (entry == nullptr)
            continue;
        switch (entry->signature) {
        case NotifySignature::WParamLParam:
            (this->*entry->handler.params)(static_cast<WPARAM>(message.wParam), static_cast<LPARAM>(message.lParam));
            return true;
        case NotifySignature::Message:
            (this->*entry->handler.message)(message);
            return true;
        default:
            return false;
        }
    }
    return false;
}

void CNotifyPump::DispatchNotification(UINotifyMsg& message)
{
    if (!message.virtualWindow.IsEmpty()) {
        for (int i = 0; i < m_virtualWindows.GetSize(); ++i) {
            const char* key = m_virtualWindows.GetAt(i);
            if (key == nullptr || message.virtualWindow.CompareNoCase(key) != 0)
                continue;
            auto* pump = static_cast<CNotifyPump*>(m_virtualWindows.Find(key, false));
            // Only that pump's maps are asked, not its own virtual windows; if it handles nothing,
            // the search goes on.
            if (pump != nullptr && pump->DispatchToMaps(message))
                return;
        }
    }
    DispatchToMaps(message);
}

} // namespace SkinUI

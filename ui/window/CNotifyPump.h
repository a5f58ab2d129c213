#pragma once
// Notification dispatch through static tables. Each class that handles notifications has a
// NotifyMap: its own entry table plus a link to its base class's map. DispatchToMaps walks the
// maps from the most derived class to the base and calls the first matching handler; a pump can
// also forward notifications named after a "virtual window" to another pump.
//
// A derived class declares its map like this:
//
//     class CLoginPump : public CNotifyPump {
//     public:
//         const NotifyMap* MessageMap() const override { return ClassNotifyMap(); }
//         static const NotifyMap* ClassNotifyMap();
//         void OnOk(UINotifyMsg& message);
//     };
//     const NotifyMap* CLoginPump::ClassNotifyMap()
//     {
//         static const NotifyMapEntry entries[] = {
//             NotifyMapEntry::ForMessage("click", "ok", &CLoginPump::OnOk),
//             NotifyMapEntry::End(),
//         };
//         static const NotifyMap map { &CNotifyPump::ClassNotifyMap, entries };
//         return &map;
//     }

#include "ui/core/CUIString.h"
#include "ui/core/CUIStringMap.h"
#include "ui/core/UIRecords.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

class CNotifyPump;

// What a map entry's handler takes.
enum class NotifySignature : uint32_t {
    End = 0,           // terminates the table
    WParamLParam = 1,  // handler (wParam, lParam) of the message
    Message = 2,       // handler (the whole UINotifyMsg)
};

using NotifyParamsHandler = void (CNotifyPump::*)(WPARAM wParam, LPARAM lParam);
using NotifyMessageHandler = void (CNotifyPump::*)(UINotifyMsg& message);

struct NotifyMapEntry {
    CUIString type;        // notification type to match, case-sensitively
    CUIString controlName; // sender name to match; empty matches any sender
    NotifySignature signature = NotifySignature::End;
    // The member function, converted to one of the CNotifyPump part: calling it through a
    // CNotifyPump pointer adjusts to the full object, which must be of the handler's class.
    union {
        NotifyParamsHandler params;
        NotifyMessageHandler message;
    } handler { nullptr };

    template <class Pump>
    static NotifyMapEntry ForMessage(const char* type, const char* controlName, void (Pump::*handler)(UINotifyMsg&))
    {
        NotifyMapEntry entry;
        entry.type = type;
        entry.controlName = controlName;
        entry.signature = NotifySignature::Message;
        entry.handler.message = static_cast<NotifyMessageHandler>(handler);
        return entry;
    }
    template <class Pump>
    static NotifyMapEntry ForParams(const char* type, const char* controlName, void (Pump::*handler)(WPARAM, LPARAM))
    {
        NotifyMapEntry entry;
        entry.type = type;
        entry.controlName = controlName;
        entry.signature = NotifySignature::WParamLParam;
        entry.handler.params = static_cast<NotifyParamsHandler>(handler);
        return entry;
    }
    static NotifyMapEntry End() { return NotifyMapEntry(); }
};

struct NotifyMap {
    const NotifyMap* (*baseMap)(); // the base class's map getter; null for CNotifyPump
    const NotifyMapEntry* entries; // ends with an entry of signature End
};

class CNotifyPump {
public:
    CNotifyPump() = default;
    CNotifyPump(const CNotifyPump&) = delete;
    CNotifyPump& operator=(const CNotifyPump&) = delete;

    // The map of the object's own class.
    virtual const NotifyMap* MessageMap() const;
    virtual ~CNotifyPump() = default;

    static const NotifyMap* ClassNotifyMap();

    // Forwards to the pump of the message's virtual window, else to this pump's maps.
    void DispatchNotification(UINotifyMsg& message);
    // True when a handler of this pump's maps ran.
    bool DispatchToMaps(UINotifyMsg& message);

    // Virtual windows: notifications whose virtualWindow equals the name (in any case) go to the
    // pump. The pump is not owned. False when the name is empty or already taken.
    bool AddVirtualWnd(const char* name, CNotifyPump* pump);
    bool RemoveVirtualWnd(const char* name);

    // The entry of one table for a message of `type` from a sender called `senderName` (empty
    // without a sender): the first entry naming both, else the last entry of that type without a
    // control name, else null.
    static const NotifyMapEntry* FindEntry(const NotifyMapEntry* table, const char* type, const char* senderName);

private:
    CUIStringMap m_virtualWindows; // virtual-window name → CNotifyPump (not owned)
};

} // namespace SkinUI

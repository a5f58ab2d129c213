/*
 * Checks how CNotifyPump finds the handler for a UINotifyMsg. A pump class offers a static table
 * of entries linked to the map of its base class, and DispatchToMaps searches from the most
 * derived map towards the base until an entry fits. DispatchNotification first offers the message
 * to the pump registered under the message's virtual window name. The handlers here only append a
 * line to the calls list, so comparing that list shows which handler ran, in which order and on
 * which object.
 */
#include "ui/controls/CControlUI.h"
#include "ui/window/CNotifyPump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SkinUI;

namespace {

// A pump with a named entry and an any-sender entry for "click", and a parameter handler.
class DialogPump : public CNotifyPump {
public:
    // Being virtual, this starts the search at the map of the object's real class. The static
    // function beside it is what a derived map links to as its base.
    const NotifyMap* MessageMap() const override { return ClassNotifyMap(); }
    static const NotifyMap* ClassNotifyMap()
    {
        // The map points to this array, so both are static and outlive the call. An empty sender
        // name stands for any sender, and the End entry is needed because the lookup stops there.
        static const NotifyMapEntry entries[] = {
            NotifyMapEntry::ForMessage("click", "", &DialogPump::OnAnyClick),
            NotifyMapEntry::ForMessage("click", "ok", &DialogPump::OnOk),
            NotifyMapEntry::ForParams("valuechanged", "", &DialogPump::OnValue),
            NotifyMapEntry::End(),
        };
        static const NotifyMap map { &CNotifyPump::ClassNotifyMap, entries };
        return &map;
    }

    void OnAnyClick(UINotifyMsg&) { calls.push_back(tag + ":any"); }
    void OnOk(UINotifyMsg&) { calls.push_back(tag + ":ok"); }
    // An entry made with ForParams passes only the two parameters, so this handler sees neither
    // the sender nor the type.
    void OnValue(WPARAM wParam, LPARAM lParam) { calls.push_back(tag + ":value " + std::to_string(wParam) + " " + std::to_string(lParam)); }

    std::string tag = "dialog";
    std::vector<std::string> calls;
};

// A second base in front of the pump, so that calling a handler needs the adjustment from the
// CNotifyPump part to the full object.
struct Padding {
    virtual ~Padding() = default;
    // Gives the first base a real size, which places the DialogPump part at a nonzero offset.
    // Without an offset, a missing pointer adjustment would go unnoticed.
    char bytes[40] = {};
};

// A derived pump whose own map comes first and whose base map still answers the rest.
class SettingsPump : public Padding, public DialogPump {
public:
    const NotifyMap* MessageMap() const override { return ClassNotifyMap(); }
    static const NotifyMap* ClassNotifyMap()
    {
        // Only clicks from "ok" are taken over here. Clicks from other senders find no entry in
        // this table and go on to the DialogPump map.
        static const NotifyMapEntry entries[] = {
            NotifyMapEntry::ForMessage("click", "ok", &SettingsPump::OnSettingsOk),
            NotifyMapEntry::ForMessage("selectchanged", "", &SettingsPump::OnSelect),
            NotifyMapEntry::End(),
        };
        static const NotifyMap map { &DialogPump::ClassNotifyMap, entries };
        return &map;
    }
    void OnSettingsOk(UINotifyMsg&) { calls.push_back("settings:ok " + std::to_string(marker)); }
    void OnSelect(UINotifyMsg&) { calls.push_back("settings:select " + std::to_string(marker)); }

    // Printed by both handlers of this class. A handler called with a wrongly adjusted object
    // pointer would read other memory and not report 7.
    int marker = 7;
};

UINotifyMsg Message(const char* type, CControlUI* sender, uint32_t wParam = 0, uint32_t lParam = 0)
{
    UINotifyMsg message;
    message.type = type;
    message.sender = sender;
    message.wParam = wParam;
    message.lParam = lParam;
    return message;
}

} // namespace

TEST(NotifyMap, a_named_entry_wins_over_the_any_sender_entry)
{
    CControlUI ok;
    ok.SetName("ok");
    CControlUI cancel;
    cancel.SetName("cancel");
    DialogPump pump;

    UINotifyMsg fromOk = Message("click", &ok);
    UINotifyMsg fromCancel = Message("click", &cancel);
    UINotifyMsg withoutSender = Message("click", nullptr);
    UINotifyMsg otherType = Message("setfocus", &ok);
    EXPECT_TRUE(pump.DispatchToMaps(fromOk));
    EXPECT_TRUE(pump.DispatchToMaps(fromCancel));
    EXPECT_TRUE(pump.DispatchToMaps(withoutSender));
    // No entry has this type, so dispatching reports false and adds nothing to calls: four
    // messages leave three lines.
    EXPECT_FALSE(pump.DispatchToMaps(otherType));
    EXPECT_EQ(pump.calls, (std::vector<std::string> { "dialog:ok", "dialog:any", "dialog:any" }));
}

TEST(NotifyMap, lookup_in_one_table)
{
    // The order matters: the named entry at 1 sits between two any-sender entries, so the lookup
    // must neither settle for entry 0 nor let entry 2 replace an exact match.
    const NotifyMapEntry table[] = {
        NotifyMapEntry::ForMessage("click", "", &DialogPump::OnAnyClick),
        NotifyMapEntry::ForMessage("click", "ok", &DialogPump::OnOk),
        NotifyMapEntry::ForMessage("click", "", &DialogPump::OnOk),
        NotifyMapEntry::ForMessage("Click", "OK", &DialogPump::OnAnyClick),
        NotifyMapEntry::End(),
        NotifyMapEntry::ForMessage("link", "", &DialogPump::OnOk), // past the end: never seen
    };
    // Types and names are compared case-sensitively; the last any-sender entry is remembered.
    EXPECT_EQ(CNotifyPump::FindEntry(table, "click", "ok"), &table[1]);
    // Entry 1 differs in the name and entry 3 in the type, which leaves the any-sender entries 0
    // and 2, and the later one wins.
    EXPECT_EQ(CNotifyPump::FindEntry(table, "click", "OK"), &table[2]);
    EXPECT_EQ(CNotifyPump::FindEntry(table, "click", ""), &table[2]);
    EXPECT_EQ(CNotifyPump::FindEntry(table, "Click", "OK"), &table[3]);
    // "Click" occurs only with the name "OK" and has no any-sender entry to fall back on.
    EXPECT_EQ(CNotifyPump::FindEntry(table, "Click", "ok"), nullptr);
    EXPECT_EQ(CNotifyPump::FindEntry(table, "link", "x"), nullptr);
}

TEST(NotifyMap, derived_map_first_then_base_maps_with_the_full_object)
{
    CControlUI ok;
    ok.SetName("ok");
    CControlUI other;
    other.SetName("other");
    SettingsPump pump;
    // Lines starting with "base" come from handlers inherited from DialogPump, those starting with
    // "settings" from the derived class.
    pump.tag = "base";

    UINotifyMsg clickOk = Message("click", &ok);
    UINotifyMsg clickOther = Message("click", &other);
    UINotifyMsg select = Message("selectchanged", &other);
    UINotifyMsg value = Message("valuechanged", &other, 5, 9);
    EXPECT_TRUE(pump.DispatchToMaps(clickOk));
    EXPECT_TRUE(pump.DispatchToMaps(clickOther));
    EXPECT_TRUE(pump.DispatchToMaps(select));
    EXPECT_TRUE(pump.DispatchToMaps(value));
    EXPECT_EQ(pump.calls, (std::vector<std::string> { "settings:ok 7", "base:any", "settings:select 7", "base:value 5 9" }));
}

TEST(NotifyMap, the_base_pump_handles_nothing)
{
    CNotifyPump pump;
    UINotifyMsg click = Message("click", nullptr);
    EXPECT_FALSE(pump.DispatchToMaps(click));
    pump.DispatchNotification(click); // nothing to call, nothing to crash
}

TEST(NotifyMap, virtual_window_notifications_go_to_its_pump_first)
{
    CControlUI ok;
    ok.SetName("ok");
    // Window and page share one class and therefore the same maps; only the tag tells which of
    // them handled a message.
    DialogPump window;
    window.tag = "window";
    DialogPump page;
    page.tag = "page";
    CNotifyPump silent;
    ASSERT_TRUE(window.AddVirtualWnd("Page", &page));
    ASSERT_TRUE(window.AddVirtualWnd("silent", &silent));
    // A name already in use is refused even for a different pump, and so is an empty name. The
    // later dispatch to "page" shows that the first registration stays in force.
    EXPECT_FALSE(window.AddVirtualWnd("Page", &silent));
    EXPECT_FALSE(window.AddVirtualWnd("", &silent));

    UINotifyMsg toPage = Message("click", &ok);
    toPage.virtualWindow = "page"; // compared without regard to case
    window.DispatchNotification(toPage);
    // A virtual window whose pump has no handler leaves the message to the window's own maps.
    UINotifyMsg toSilent = Message("click", &ok);
    toSilent.virtualWindow = "silent";
    window.DispatchNotification(toSilent);
    UINotifyMsg plain = Message("click", &ok);
    window.DispatchNotification(plain);

    // The page handled its message, so the window did not see it as well. The window's two lines
    // come from the silent page and the plain message.
    EXPECT_EQ(page.calls, (std::vector<std::string> { "page:ok" }));
    EXPECT_EQ(window.calls, (std::vector<std::string> { "window:ok", "window:ok" }));

    EXPECT_TRUE(window.RemoveVirtualWnd("Page"));
    // The message still names "page", but with no such registration it falls through to the
    // window's own maps, making three calls there.
    window.DispatchNotification(toPage);
    EXPECT_EQ(page.calls.size(), 1u);
    EXPECT_EQ(window.calls.size(), 3u);
}

/*
 * Builds control trees from skin markup and checks classes, order, attributes, window settings and
 * ownership. The fixture points the process-wide resources at a scratch folder and attaches a
 * manager to a hidden window; Build then runs a fresh builder and hands the root to the test. A
 * recording callback supplies helper controls that note when attributes arrive, refuse children or
 * count live instances. Tests read the outcome through the tree helpers and the manager, and the
 * ownership tests compare the live count before and after the tree is deleted.
 */
#include "ui/builder/CSkinBuilder.h"

#include "common/TextEncoding.h"
#include "tests/ui/harness/ManagedWindow.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TestSurface.h"
#include "ui/controls/CContainerUI.h"
#include "ui/controls/CControlUI.h"
#include "ui/controls/CVerticalLayoutUI.h"
#include "ui/controls/IContainerUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/skin/SkinResources.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace SkinUI;

namespace {

// Controls and fonts hold their text in GBK while the literals here are UTF-8, so expected Chinese
// text must pass through this before it is compared. A failed conversion marks the test as failed
// but does not stop it.
std::string Gbk(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(text::Utf8ToGbk(utf8, out)) << utf8;
    return out;
}

// A hidden top-level window, so that the manager has a host window.
class TestWindow {
public:
    TestWindow()
        : m_window(::CreateWindowExA(0, "STATIC", "builder", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                     ::GetModuleHandleA(nullptr), nullptr))
    {
    }
    ~TestWindow() { ::DestroyWindow(m_window); }
    HWND Get() const { return m_window; }

private:
    HWND m_window;
};

struct ControlDeleter {
    // Deleting a container takes its children with it, so owning the root is enough to own the
    // whole tree. Nothing below the root may be put into a ControlPtr as well.
    void operator()(CControlUI* control) const { delete control; }
};
using ControlPtr = std::unique_ptr<CControlUI, ControlDeleter>;

// Gives null both for a null control and for one that is no container, so callers need no check of
// their own. The cast is unchecked: the interface name and the target type have to agree.
IContainerUI* Container(CControlUI* control)
{
    return control ? static_cast<IContainerUI*>(control->FindInterface("IContainer")) : nullptr;
}

// The pointers are borrowed from the tree and die with it. A control that is no container gives an
// empty list, which also ends the recursion in FindNamed.
std::vector<CControlUI*> Children(CControlUI* control)
{
    std::vector<CControlUI*> children;
    if (IContainerUI* container = Container(control)) {
        for (int i = 0; i < container->GetChildCount(); ++i)
            children.push_back(container->GetChildAt(i));
    }
    return children;
}

// Direct children only, in tree order, so one comparison shows skipped, extra and misplaced
// controls alike.
std::vector<std::string> ClassNames(CControlUI* control)
{
    std::vector<std::string> names;
    for (CControlUI* child : Children(control))
        names.emplace_back(child->ClassName());
    return names;
}

// Searches depth first, the control itself before its children, so with duplicate names the first
// in document order wins. The control must not be null.
CControlUI* FindNamed(CControlUI* control, const char* name)
{
    if (control->GetName() == name)
        return control;
    for (CControlUI* child : Children(control)) {
        if (CControlUI* found = FindNamed(child, name))
            return found;
    }
    return nullptr;
}

// A container that records what it finds when each of its attributes arrives: the face name the
// manager has for a `font` number, its own child count, whether its parent already holds it and
// whether it can reach the manager.
class ProbeUI : public CContainerUI {
public:
    // The parent is only compared against, not owned. It is fixed at construction, before the
    // builder has added the probe anywhere.
    explicit ProbeUI(IContainerUI* expectedParent) : m_expectedParent(expectedParent) {}
    void SetAttribute(const char* name, const char* value) override
    {
        // Looked up at the moment the attribute arrives, since a font registered later would leave
        // no trace here. Without a manager the name stays empty.
        if (std::strcmp(name, "font") == 0 && m_manager)
            fontSeen = m_manager->GetFontInfo(std::atoi(value))->name.GetData();
        attributes.emplace_back(std::string(name) + "=" + value);
        // These three are overwritten by each call, so in the end they describe the moment of the
        // last attribute. Only the attributes list keeps the whole sequence.
        childrenSeen = GetChildCount();
        inParentSeen = m_expectedParent && m_expectedParent->IndexOfChild(this) >= 0;
        managerSeen = m_manager != nullptr;
        CContainerUI::SetAttribute(name, value);
    }
    std::string fontSeen;
    std::vector<std::string> attributes;
    // Stays -1 until a first attribute arrives, which tells "never called" from "no children yet".
    int childrenSeen = -1;
    bool inParentSeen = false;
    bool managerSeen = false;

private:
    IContainerUI* m_expectedParent;
};

// A control that counts the live instances of its kind.
class CountedUI : public CControlUI {
public:
    CountedUI() { ++live; }
    ~CountedUI() override { --live; }
    // Shared by all tests in the process, so each test that builds these must bring the count back
    // to 0 or later counts are off.
    static int live;
};
int CountedUI::live = 0;

// A container that refuses every second child offered to it.
class PickyUI : public CContainerUI {
public:
    // The counter moves on for refused children too: offers 0 and 2 get in, offer 1 does not. A
    // refused child never reaches the base class, so it is still the caller's to destroy.
    bool Add(CControlUI* control) override { return (m_offered++ % 2 == 0) && CContainerUI::Add(control); }

private:
    int m_offered = 0;
};

// Answers "Outer" with a vertical layout and "Probe" with a ProbeUI that expects to be added to
// the last Outer, none for everything else, and records every name it is asked.
class RecordingCallback final : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(const char* elementName) override
    {
        // Noted before the answer is chosen, so refused names are listed as well.
        asked.emplace_back(elementName);
        if (std::strcmp(elementName, "Outer") == 0) {
            auto* layout = new CVerticalLayoutUI;
            // A parent element is created before its children, so a Probe inside this layout is
            // handed the right container. A Probe with no Outer before it gets null and reports
            // inParentSeen as false.
            outer = layout;
            return layout;
        }
        if (std::strcmp(elementName, "Counted") == 0)
            return new CountedUI;
        if (std::strcmp(elementName, "Picky") == 0)
            return new PickyUI;
        return std::strcmp(elementName, "Probe") == 0 ? new ProbeUI(outer) : nullptr;
    }
    std::vector<std::string> asked;
    IContainerUI* outer = nullptr;
};

class SkinBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings belong to the process and outlive a test. Setting them each time undoes
        // what an earlier test changed, such as the installer test's resource path.
        SkinResources::Process().SetModuleInstance(::GetModuleHandleA(nullptr));
        SkinResources::Process().SetResourcePath(m_folder.Ansi().c_str());
        SkinResources::Process().SetZipFile("", true);
        // Must come before any build, because window attributes in the markup are dropped when the
        // manager has no native window.
        m_manager.AttachWindow(m_window.Get(), "builder");
    }

    // No parent is passed, so the caller owns the returned root, which outlives the local builder.
    // Only markup errors are checked here; the root may still be null, as for a window without
    // controls.
    ControlPtr Build(const std::string& markup, IDialogBuilderCallback* callback = nullptr)
    {
        CSkinBuilder builder;
        ControlPtr root(builder.Create(markup.c_str(), nullptr, callback, &m_manager, nullptr));
        EXPECT_STREQ(builder.GetMarkup().GetLastError(), "") << markup;
        return root;
    }

    void WriteFile(const char* name, const std::string& content)
    {
        // A failing ASSERT leaves only this helper, not the test that called it, so the test runs
        // on without the file.
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild(name), testutil::Bytes(content)));
    }

    // Members are destroyed in reverse order: the manager goes first, then the window it is
    // attached to, then the folder.
    testutil::ScratchFolder m_folder;
    TestWindow m_window;
    CUIManager m_manager;
};

} // namespace

TEST_F(SkinBuilderTest, installer_skin_builds_its_tree_and_window_settings)
{
    // The copy of the installer's skin that the markup tests read.
    SkinResources::Process().SetResourcePath((std::string(POS_TEST_DATA) + "/../../skin/data").c_str());
    CSkinBuilder builder;
    ControlPtr root(builder.Create("installer-skin.xml", nullptr, nullptr, &m_manager, nullptr));
    ASSERT_NE(root, nullptr) << builder.GetMarkup().GetLastError();

    EXPECT_STREQ(root->ClassName(), "VerticalLayoutUI");
    EXPECT_EQ(root->GetName(), "main");
    EXPECT_EQ(ClassNames(root.get()), (std::vector<std::string> { "HorizontalLayoutUI", "VerticalLayoutUI", "VerticalLayoutUI" }));
    EXPECT_EQ(m_manager.GetInitSize().cx, 600);
    EXPECT_EQ(m_manager.GetInitSize().cy, 400);
    EXPECT_EQ(m_manager.GetCaptionRect(), CUIRect(0, 0, 0, 270));
    const struct {
        int id;
        const char* face;
        int size;
    } fonts[] = { { 1, "微软雅黑", 16 }, { 2, "宋体", 14 }, { 3, "微软雅黑", 20 } };
    for (const auto& font : fonts) {
        // An unknown id yields the default font rather than null, so only comparing face and size
        // shows that the id was registered.
        const UIFontInfo* info = m_manager.GetFontInfo(font.id);
        EXPECT_EQ(std::string(info->name.GetData()), Gbk(font.face)) << font.id;
        EXPECT_EQ(info->size, font.size) << font.id;
    }

    const struct {
        const char* name;
        const char* className;
    } named[] = { { "hide", "ButtonUI" }, { "close", "ButtonUI" }, { "beforInstall", "VerticalLayoutUI" },
                  { "onInstall", "VerticalLayoutUI" }, { "installPathEdit", "EditUI" }, { "progress", "ProgressUI" },
                  { "progressText", "TextUI" }, { "licenceLink", "TextUI" }, { "install", "ButtonUI" },
                  { "subCheckText", "ButtonUI" } };
    for (const auto& entry : named) {
        CControlUI* control = FindNamed(root.get(), entry.name);
        // Ends the test at the first missing name. The lookups after the loop dereference their
        // result at once and rely on these names having been found.
        ASSERT_NE(control, nullptr) << entry.name;
        EXPECT_STREQ(control->ClassName(), entry.className) << entry.name;
    }
    EXPECT_FALSE(FindNamed(root.get(), "onInstall")->IsVisible());
    EXPECT_EQ(std::string(FindNamed(root.get(), "install")->GetText().GetData()), Gbk("一键安装"));
    EXPECT_EQ(std::string(FindNamed(root.get(), "licenceLink")->GetText().GetData()),
              Gbk("我已阅读并同意{a l}<c #ff6e00>许可协议</c>{/a}"));
    // The tree is handed over without manager or parent links; attaching it sets them.
    EXPECT_EQ(root->GetManager(), nullptr);
    EXPECT_EQ(FindNamed(root.get(), "hide")->GetManager(), nullptr);
}

TEST_F(SkinBuilderTest, fonts_are_registered_before_any_control_attribute)
{
    RecordingCallback callback;
    // The font element comes after the control in the document, yet is there when the control's
    // attributes are applied.
    ControlPtr root = Build("<Window><VerticalLayout><Probe font=\"7\"/></VerticalLayout>"
                            "<Font id=\"7\" name=\"Arial\" size=\"13\" bold=\"TRUE\" default=\"true\"/></Window>",
                            &callback);
    ASSERT_NE(root, nullptr);
    // The cast holds because the callback answers "Probe" with a ProbeUI; at() throws if the child
    // was not built.
    const auto* probe = static_cast<ProbeUI*>(Children(root.get()).at(0));
    // Had the font been registered after the attributes, id 7 would have resolved to the default
    // font at that moment.
    EXPECT_EQ(probe->fontSeen, "Arial");
    // The markup says "TRUE", so this flag is read without regard to case, unlike ParseBool, which
    // takes only "true".
    EXPECT_TRUE(m_manager.GetFontInfo(7)->bold);
    EXPECT_EQ(std::string(m_manager.GetDefaultFontInfo()->name.GetData()), "Arial");
}

TEST_F(SkinBuilderTest, attributes_come_after_the_children_the_parent_and_the_defaults)
{
    RecordingCallback callback;
    ControlPtr root = Build("<Window><Default name=\"Probe\" value=\"tag=&quot;1&quot; name=&quot;d&quot;\"/>"
                            "<Outer><Probe tag=\"2\"><Button/><Label/></Probe></Outer></Window>",
                            &callback);
    ASSERT_NE(root, nullptr);
    const auto* probe = static_cast<ProbeUI*>(Children(root.get()).at(0));
    // The default list unescapes to tag="1" name="d" and is applied first, pair by pair; the
    // element's own tag="2" follows. Both tag values reach the control, and the later one stays.
    EXPECT_EQ(probe->attributes, (std::vector<std::string> { "tag=1", "name=d", "tag=2" }));
    EXPECT_EQ(probe->childrenSeen, 2);
    EXPECT_TRUE(probe->inParentSeen);
    EXPECT_TRUE(probe->managerSeen);
    EXPECT_EQ(probe->GetTag(), 2);
    EXPECT_EQ(probe->GetManager(), nullptr); // let go again once the attributes are applied
}

TEST_F(SkinBuilderTest, own_attributes_override_the_class_defaults)
{
    ControlPtr root = Build("<Window><Default name=\"Button\" value=\"text=&quot;default&quot; tooltip=&quot;tip&quot;\"/>"
                            "<VerticalLayout><Button text=\"own\"/><Button/></VerticalLayout></Window>");
    ASSERT_NE(root, nullptr);
    const std::vector<CControlUI*> buttons = Children(root.get());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->GetText(), "own");
    // Defaults are merged attribute by attribute: the button's own text replaces only the default
    // text, and the tooltip still comes through.
    EXPECT_EQ(buttons[0]->GetToolTip(), "tip");
    EXPECT_EQ(buttons[1]->GetText(), "default");
}

TEST_F(SkinBuilderTest, class_names_match_without_case_except_gif_anim)
{
    RecordingCallback callback;
    ControlPtr root = Build("<Window><VerticalLayout>"
                            "<button/><HORIZONTALLAYOUT/><Label/><text/><Progress/><edit/><Control/><Container/>"
                            "<ScrollBar/><GifAnim/><gifanim/><CheckBox/><Mystery><Button/></Mystery><Probe/>"
                            "</VerticalLayout></Window>",
                            &callback);
    ASSERT_NE(root, nullptr);
    // Of the 14 elements in the layout 10 are built. The last ContainerUI is the Probe, as ProbeUI
    // does not override ClassName. GifAnim, gifanim, CheckBox and Mystery leave no control behind.
    EXPECT_EQ(ClassNames(root.get()),
              (std::vector<std::string> { "ButtonUI", "HorizontalLayoutUI", "LabelUI", "TextUI", "ProgressUI", "EditUI",
                                          "ControlUI", "ContainerUI", "ScrollBarUI", "ContainerUI" }));
    // Known kinds without a class here are skipped without asking; unknown names are asked, and
    // a refused one is skipped with everything inside it.
    EXPECT_EQ(callback.asked, (std::vector<std::string> { "gifanim", "Mystery", "Probe" }));
}

TEST_F(SkinBuilderTest, root_definitions_register_images_defaults_and_texts)
{
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("a.png"),
                                     testutil::ReadBytes(std::string(POS_TEST_DATA) + "/../../render/data/alpha.png")));
    // Element and attribute names are written in mixed case on purpose, since both match without
    // case. The Label is the only control, so it becomes the root and takes the shared default
    // text.
    ControlPtr root = Build("<Window><IMAGE Name=\"a.png\" MASK=\"#FF00FF\" shared=\"true\"/><Image mask=\"#1\"/>"
                            "<default name=\"Label\" value=\"text=&quot;x&quot;\" shared=\"TRUE\"/>"
                            "<MultiLanguage id=\"41\" value=\"first\"/><MultiLanguage id=\"41\" value=\"second\"/>"
                            "<MultiLanguage value=\"no id\"/><Label/></Window>");
    ASSERT_NE(root, nullptr);
    const UIImageInfo* image = m_manager.GetImage("a.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mask, 0xFF00FFu);
    EXPECT_TRUE(image->keepCopy);
    EXPECT_GT(image->width, 0);
    // The second definition of id 41 replaces the first. The table is static, not part of a
    // manager, so an id used here must not be one that another test expects to be absent.
    EXPECT_STREQ(CUIManager::GetMultiLanguageString(41), "second");
    EXPECT_EQ(root->GetText(), "x");
    // A shared default list is found by any window's manager.
    CUIManager other;
    EXPECT_STREQ(other.GetClassDefaults("Label"), "text=\"x\"");
}

TEST_F(SkinBuilderTest, definitions_below_the_root_register_nothing)
{
    ControlPtr root = Build("<Window><VerticalLayout><Font id=\"5\" name=\"Arial\"/><Image name=\"a.png\"/>"
                            "<Default name=\"Button\" value=\"text=&quot;x&quot;\"/><MultiLanguage id=\"9\" value=\"nine\"/>"
                            "<Button/></VerticalLayout><Font id=\"-1\" name=\"Arial\"/><Font name=\"Arial\"/></Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ClassNames(root.get()), (std::vector<std::string> { "ButtonUI" }));
    // Comparing with the default font is how a missing id shows. Id 5 sits below the root; id -1
    // sits directly under it and is still not registered.
    EXPECT_EQ(m_manager.GetFontInfo(5), m_manager.GetDefaultFontInfo());
    EXPECT_EQ(m_manager.GetFontInfo(-1), m_manager.GetDefaultFontInfo());
    EXPECT_EQ(m_manager.GetImage("a.png"), nullptr);
    EXPECT_EQ(m_manager.GetClassDefaults("Button"), nullptr);
    // Relies on no other test in the process registering id 9.
    EXPECT_EQ(CUIManager::GetMultiLanguageString(9), nullptr);
    EXPECT_EQ(Children(root.get())[0]->GetText(), "");
}

TEST_F(SkinBuilderTest, include_builds_its_source_count_times_into_the_parent)
{
    WriteFile("part.xml", "<Part><Button name=\"p\"/><Label name=\"q\"/></Part>");
    RecordingCallback callback;
    // A source may be a file name or the markup itself, and a missing count means once. The
    // expected children are 3 x 2 from the file, none for count 0, one Text, none for the missing
    // file and the Edit: 8 in all, in document order.
    ControlPtr root = Build("<Window><HorizontalLayout>"
                            "<Include source=\"part.xml\" count=\"3\"/>"
                            "<Include source=\"part.xml\" count=\"0\"/>"
                            "<Include source=\"&lt;Part&gt;&lt;Text/&gt;&lt;/Part&gt;\"/>"
                            "<Include source=\"missing.xml\"/><Include/>"
                            "<Edit/></HorizontalLayout></Window>",
                            &callback);
    ASSERT_NE(root, nullptr);
    // Without attributes an Include is just an unknown name.
    EXPECT_EQ(callback.asked, (std::vector<std::string> { "Include" }));
    EXPECT_EQ(ClassNames(root.get()), (std::vector<std::string> { "ButtonUI", "LabelUI", "ButtonUI", "LabelUI",
                                                                  "ButtonUI", "LabelUI", "TextUI", "EditUI" }));
}

TEST_F(SkinBuilderTest, a_skin_that_includes_itself_ends)
{
    WriteFile("self.xml", "<Part><Button/><Include source=\"self.xml\"/></Part>");
    // Build also expects no markup error, so reaching the nesting limit ends the recursion quietly
    // and keeps what was built. The limits on totals, in contrast, fail the whole build.
    ControlPtr root = Build("<Window><VerticalLayout><Include source=\"self.xml\"/></VerticalLayout></Window>");
    ASSERT_NE(root, nullptr);
    // Four nested builds, each adding one button, before the nesting limit stops it.
    EXPECT_EQ(Children(root.get()).size(), 4u);
}

TEST_F(SkinBuilderTest, markup_built_into_an_attached_container_joins_its_window)
{
    testutil::WindowOptions options;
    options.width = 200;
    options.height = 100;
    testutil::ManagedWindow window(options);
    CUIManager& manager = window.Manager();
    auto* root = new CVerticalLayoutUI;
    window.Attach(root);

    CSkinBuilder builder;
    // With a parent given, both top-level controls are added to it and only the first is returned.
    // The parent owns it, so the result must not go into a ControlPtr.
    CControlUI* row = builder.Create("<Window><HorizontalLayout name=\"row\" height=\"30\">"
                                     "<Control name=\"late\" bkcolor=\"#FFFF0000\"/></HorizontalLayout>"
                                     "<Include source=\"&lt;Part&gt;&lt;Control name=&quot;inc&quot; height=&quot;20&quot;/&gt;&lt;/Part&gt;\"/>"
                                     "</Window>",
                                     nullptr, nullptr, &manager, root);
    ASSERT_NE(row, nullptr) << builder.GetLastError();
    CControlUI* late = manager.FindControl("late");
    CControlUI* included = manager.FindControl("inc");
    ASSERT_NE(late, nullptr);
    ASSERT_NE(included, nullptr);
    EXPECT_EQ(manager.FindControl("row"), row);
    for (CControlUI* control : { row, late, included })
        EXPECT_EQ(control->GetManager(), &manager) << control->GetName().GetData();
    EXPECT_EQ(row->GetParent(), root);
    EXPECT_EQ(late->GetParent(), row);
    EXPECT_EQ(included->GetParent(), root);

    window.Pump(); // the next paint lays the new controls out
    // The row takes the full width of 200 and its height of 30, and its only child fills it. The
    // included control is stacked below, from 30 to 30 + 20 = 50.
    EXPECT_EQ(late->GetPos(), CUIRect(0, 0, 200, 30));
    EXPECT_EQ(included->GetPos(), CUIRect(0, 30, 200, 50));
    testutil::TestSurface surface(200, 100);
    root->Paint(surface.dc(), CUIRect(0, 0, 200, 100));
    // Only the control in the row has a background colour, so 200 x 30 = 6000 pixels are painted
    // and the included one adds none.
    EXPECT_EQ(surface.Painted(0, 0, 200, 100), 200 * 30);
}

TEST_F(SkinBuilderTest, a_skin_that_builds_beyond_the_limits_fails_and_leaves_nothing_behind)
{
    // This part holds no control at all, so the limit on controls can never stop it; the limit on
    // includes has to.
    WriteFile("self.xml", "<Part><Include source=\"self.xml\" count=\"1000000\"/></Part>");
    const struct {
        const char* include;
        bool intoParent;   // built into a container that already holds a child
        const char* error; // null: the build succeeds
    } cases[] = {
        // With the layout around them, 9999 included controls are exactly the limit.
        { "<Include source=\"&lt;P&gt;&lt;Counted/&gt;&lt;/P&gt;\" count=\"9999\"/>", false, nullptr },
        { "<Include source=\"&lt;P&gt;&lt;Counted/&gt;&lt;/P&gt;\" count=\"10000\"/>", true,
          CSkinBuilder::kMsgTooManyControls },
        { "<Include source=\"&lt;P&gt;&lt;Counted/&gt;&lt;Counted/&gt;&lt;/P&gt;\" count=\"1000000\"/>", false,
          CSkinBuilder::kMsgTooManyControls },
        { "<Include source=\"self.xml\" count=\"1000000\"/>", false, CSkinBuilder::kMsgTooManyIncludes },
    };
    RecordingCallback callback;
    for (const auto& c : cases) {
        const std::string markup = std::string("<Window><VerticalLayout>") + c.include + "</VerticalLayout></Window>";
        // Serves only the cases built into a parent. It is fresh for each case, so its child count
        // starts at exactly one.
        CVerticalLayoutUI parent;
        parent.Add(new CControlUI); // what the parent held before stays
        CSkinBuilder builder;
        CControlUI* first =
            builder.Create(markup.c_str(), nullptr, &callback, &m_manager, c.intoParent ? &parent : nullptr);
        // Takes the tree only when no parent was passed. Otherwise the parent would own the same
        // controls and they would be deleted twice.
        ControlPtr built(c.intoParent ? nullptr : first);
        if (c.error == nullptr) {
            EXPECT_NE(first, nullptr) << c.include;
            EXPECT_STREQ(builder.GetLastError(), "") << c.include;
            // The limit counts the surrounding layout too, so the counted controls number one less
            // than kMaxControls.
            EXPECT_EQ(CountedUI::live, CSkinBuilder::kMaxControls - 1) << c.include;
        } else {
            EXPECT_EQ(first, nullptr) << c.include;
            EXPECT_STREQ(builder.GetLastError(), c.error) << c.include;
            // On failure the builder itself destroys what it had made, since the caller gets null
            // and has nothing to delete.
            EXPECT_EQ(CountedUI::live, 0) << c.include;
            // For the case with a parent this shows that the half-built layout was taken out again
            // while the earlier child stayed.
            EXPECT_EQ(parent.GetChildCount(), 1) << c.include;
        }
        // The tree has to go before the last count, or the successful case would still show its
        // live controls.
        built.reset();
        EXPECT_EQ(CountedUI::live, 0) << c.include;
    }
}

TEST_F(SkinBuilderTest, a_child_under_a_control_that_is_no_container_ends_that_level)
{
    // Only the label's own children are lost; building goes on with the button next to the label.
    ControlPtr root = Build("<Window><VerticalLayout><Label name=\"l\"><Button/><Button/></Label><Button/>"
                            "</VerticalLayout></Window>");
    ASSERT_NE(root, nullptr);
    // The label itself is built and added; its children have nowhere to go.
    EXPECT_EQ(ClassNames(root.get()), (std::vector<std::string> { "LabelUI", "ButtonUI" }));

    CSkinBuilder builder;
    ControlPtr first(builder.Create("<r><Button name=\"a\"/><Button name=\"b\"/></r>"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "a"); // without a parent only the first control is kept
    ControlPtr label(builder.Create("<r><Label/></r>"));
    // Root() still belongs to the last markup this builder read. Its one child is offered to a
    // label, which cannot hold it, so nothing is returned.
    EXPECT_EQ(builder.BuildChildren(builder.GetMarkup().Root(), label.get(), nullptr), nullptr);
}

TEST_F(SkinBuilderTest, controls_that_find_no_place_are_destroyed)
{
    RecordingCallback callback;
    // Five counted controls are made or refused a place: "2" by the Picky, one under the label and
    // one beside the layout, where only the first top-level control is kept. That leaves "1" and
    // "3".
    ControlPtr root = Build("<Window><VerticalLayout>"
                            "<Picky><Counted name=\"1\"/><Counted name=\"2\"/><Counted name=\"3\"/></Picky>"
                            "<Label><Counted/></Label>"
                            "</VerticalLayout><Counted/></Window>",
                            &callback);
    ASSERT_NE(root, nullptr);
    std::vector<CControlUI*> picky = Children(Children(root.get()).at(0));
    ASSERT_EQ(picky.size(), 2u); // the second was refused, and building went on
    EXPECT_EQ(picky[0]->GetName(), "1");
    EXPECT_EQ(picky[1]->GetName(), "3");
    // The refused one, the one under the label and the second top-level control are gone.
    EXPECT_EQ(CountedUI::live, 2);
    // The two survivors belong to the tree and go with its root.
    root.reset();
    EXPECT_EQ(CountedUI::live, 0);
}

TEST_F(SkinBuilderTest, window_attributes_follow_their_case_rules)
{
    // Window attributes are applied although no control follows, so the checks below read them
    // from the manager while the root is null.
    const ControlPtr none = Build(
        "<Window SIZE=\"300, 200\" Caption=\" 1, 2,3,\t4\" sizebox=\"5,6,7,8\" roundcorner=\"3,4\" mininfo=\"100,80\""
        " maxinfo=\"900\" showdirty=\"True\" layeredImage=\"file='x.png'\" LayeredOpacity=\"100\" layeredopacity=\"200\""
        " defaultfontcolor=\"#FF112233\" linkfontcolor=\"112233\" disabledfontcolor=\"#123456789\""
        " selectedcolor=\"#ff00FF00\" linkhoverfontcolor=\"#zz\" custom=\"first\" custom=\"second\" empty=\"\"/>");
    EXPECT_EQ(none, nullptr); // a root without controls builds nothing
    EXPECT_EQ(m_manager.GetInitSize(), CUISize(300, 200));
    // Blanks and tabs around the numbers are skipped.
    EXPECT_EQ(m_manager.GetCaptionRect(), CUIRect(1, 2, 3, 4));
    EXPECT_EQ(m_manager.GetSizeBox(), CUIRect(5, 6, 7, 8));
    EXPECT_EQ(m_manager.GetRoundCorner(), CUISize(3, 4));
    EXPECT_EQ(m_manager.GetMinInfo(), CUISize(100, 80));
    // A missing second number reads as 0, so "900" gives a width and a height of 0.
    EXPECT_EQ(m_manager.GetMaxInfo(), CUISize(900, 0));
    // Written "True" in the markup, so the value is matched without case.
    EXPECT_TRUE(m_manager.IsShowDirty());
    EXPECT_EQ(m_manager.GetOpacity(), 200);
    // The two layered attributes count only when written in lower case.
    EXPECT_FALSE(m_manager.IsLayered());
    // In any other spelling the names are kept as plain window attributes, with the case they were
    // written in.
    EXPECT_STREQ(m_manager.GetWindowAttribute("layeredImage"), "file='x.png'");
    EXPECT_STREQ(m_manager.GetWindowAttribute("LayeredOpacity"), "100");
    EXPECT_EQ(m_manager.GetDefaultFontColor(), 0xFF112233u);
    EXPECT_EQ(m_manager.GetDefaultLinkFontColor(), 0x00112233u); // six digits: alpha 0
    // Nine digits are cut to the first eight here. ParseColor differs: it turns an overlong number
    // into 0xFFFFFFFF.
    EXPECT_EQ(m_manager.GetDefaultDisabledFontColor(), 0x12345678u);
    EXPECT_EQ(m_manager.GetDefaultSelectedColor(), 0xFF00FF00u);
    EXPECT_EQ(m_manager.GetDefaultLinkHoverFontColor(), 0u);
    // Of two attributes with the same name the first one stays, the reverse of the multi-language
    // texts, where the later wins.
    EXPECT_STREQ(m_manager.GetWindowAttribute("custom"), "first");
    // An empty value is not stored, so it reads like an attribute that was never given.
    EXPECT_EQ(m_manager.GetWindowAttribute("empty"), nullptr);
}

TEST_F(SkinBuilderTest, window_attributes_need_the_native_window_and_a_window_root)
{
    // Never attached to a window, unlike the fixture's manager, so the size is ignored and stays
    // 0, 0.
    CUIManager windowless;
    CSkinBuilder builder;
    ControlPtr root(builder.Create("<Window size=\"300,200\"><Button/></Window>", nullptr, nullptr, &windowless));
    ASSERT_NE(root, nullptr); // the tree is built in any case
    EXPECT_EQ(windowless.GetInitSize(), CUISize(0, 0));

    // Here the window is present but the root is not called Window, so its controls are built and
    // its size is not read.
    ControlPtr other = Build("<Form size=\"300,200\"><Button/></Form>");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(m_manager.GetInitSize(), CUISize(0, 0));
}

TEST_F(SkinBuilderTest, skins_come_from_files_strings_and_program_resources)
{
    // The file starts with a UTF-8 byte order mark and holds a UTF-8 name. The mark must not
    // disturb the parser, and the name must arrive in GBK.
    WriteFile("skin.xml", "\xEF\xBB\xBF<Window><Button name=\"\xE6\x96\x87\"/></Window>");
    CSkinBuilder fromFile;
    ControlPtr file(fromFile.Create("skin.xml", nullptr, nullptr, &m_manager));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(file->GetName().GetData()), Gbk("文"));

    // From resource 200 of type "xml", whose Include names resource 201 of the same type.
    CSkinBuilder fromResource;
    // MAKEINTRESOURCEA carries the number in the pointer itself, so the argument is no readable
    // string; the type "xml" is what sends the lookup to the program's resources.
    ControlPtr resource(fromResource.Create(MAKEINTRESOURCEA(200), "xml", nullptr, &m_manager));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetName(), "fromResource");
    EXPECT_EQ(ClassNames(resource.get()), (std::vector<std::string> { "ButtonUI", "ButtonUI" }));
    EXPECT_EQ(m_manager.GetInitSize(), CUISize(320, 240));

    for (const char* failing : { "missing.xml", "<Window><Button></Window>", "" }) {
        CSkinBuilder builder;
        EXPECT_EQ(builder.Create(failing, nullptr, nullptr, &m_manager), nullptr) << failing;
    }
    CSkinBuilder missingResource;
    EXPECT_EQ(missingResource.Create(MAKEINTRESOURCEA(299), "xml", nullptr, &m_manager), nullptr);
    CSkinBuilder wrongType;
    // Resource 200 exists, but only under "xml": number and type must both match.
    EXPECT_EQ(wrongType.Create(MAKEINTRESOURCEA(200), "png", nullptr, &m_manager), nullptr);
}

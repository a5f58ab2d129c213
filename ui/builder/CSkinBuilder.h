#pragma once
// Turns skin markup into a tree of controls for one window: registers the images, fonts, default
// attribute lists and language texts found directly under the root element with the window's
// manager, applies the root Window element's attributes to the manager, then creates one control
// per remaining element, nested as the markup nests, with the element's attributes applied.
//
// A builder is short-lived: make one, call Create once, destroy it (which frees the markup). The
// controls it made belong to the returned tree or to the containers they were added to.

#include "ui/builder/IDialogBuilderCallback.h"
#include "ui/core/CUIString.h"
#include "ui/skin/CSkinMarkup.h"

namespace SkinUI {

class CControlUI;
class CUIManager;

class CSkinBuilder {
public:
    CSkinBuilder() = default;
    CSkinBuilder(const CSkinBuilder&) = delete;
    CSkinBuilder& operator=(const CSkinBuilder&) = delete;

    // Loads the skin and builds it (see Build). `skin` is either a resource number made with
    // MAKEINTRESOURCEA (a value below 65536: the resource of that number and of type `type` in
    // the module that holds the program's resources), markup itself (a string starting with '<'),
    // or a skin file name read from the resource folder or the resource ZIP. Null when the skin
    // cannot be loaded or holds no control.
    CControlUI* Create(const char* skin, const char* type = nullptr, IDialogBuilderCallback* callback = nullptr,
                       CUIManager* manager = nullptr, CControlUI* parent = nullptr);
    // Builds the markup already loaded: the first control built, or null.
    CControlUI* Build(IDialogBuilderCallback* callback = nullptr, CUIManager* manager = nullptr,
                      CControlUI* parent = nullptr);
    // Creates the controls of `node`'s child elements, adds them to `parent` (when given) and
    // returns the first, or null; also null at once when `parent` is no container.
    CControlUI* BuildChildren(const CSkinNode& node, CControlUI* parent, CUIManager* manager);

    // The markup, for its last error after a failed Create.
    const CSkinMarkup& GetMarkup() const { return m_markup; }
    // Why the last Create or Build gave nothing: the markup's message, or one of the two below
    // when the skin asked for more than a build may make. Empty when nothing failed.
    const char* GetLastError() const;

    // What one skin may make, counted over all of its Include elements together. Real skins stay
    // far below; the limits keep a damaged or hostile count (or a skin that includes itself with
    // one) from building without end. A build that reaches either fails as a whole.
    static constexpr int kMaxControls = 10000;
    static constexpr int kMaxIncludes = 10000;
    static constexpr char kMsgTooManyControls[] = "the skin builds more than 10000 controls";
    static constexpr char kMsgTooManyIncludes[] = "the skin includes more than 10000 sources";

private:
    // What the outermost build and every build nested in it have made so far.
    struct BuildBudget {
        int controls = 0;
        int includes = 0;
        const char* exceeded = nullptr; // the message of the limit that was reached, else null
    };

    // Sets the attributes of the element on its new control: the class defaults first, then its
    // own, with the manager reachable while they are set.
    static void ApplyAttributes(const CSkinNode& node, CControlUI& control, CUIManager* manager);
    // After a build that went over the budget: frees what it made, handing `parent` back with the
    // children it had before.
    static void Discard(CControlUI* first, CControlUI* parent, int childrenBefore);
    // Registers the Image, Font, Default and MultiLanguage elements directly under the root.
    void RegisterResources(const CSkinNode& root, CUIManager& manager);
    void ApplyWindowAttributes(const CSkinNode& root, CUIManager& manager);
    // Builds an Include element `count` times into `parent`.
    void BuildInclude(const CSkinNode& node, CControlUI* parent, CUIManager* manager);

    // Includes nested deeper than this are not built, so that a skin that includes itself
    // ends instead of exhausting the stack.
    static constexpr int kMaxIncludeDepth = 4;

    CSkinMarkup m_markup;
    IDialogBuilderCallback* m_callback = nullptr;
    // The resource type of a skin loaded from a program resource, else null; Include reuses it.
    // Points at m_resourceTypeName, or is a MAKEINTRESOURCEA number.
    const char* m_resourceType = nullptr;
    CUIString m_resourceTypeName;
    // How many Include elements lie between the outermost builder and this one.
    int m_includeDepth = 0;
    // The outermost builder's budget, shared by the builders of its Include elements.
    BuildBudget m_ownBudget;
    BuildBudget* m_budget = &m_ownBudget;
};

} // namespace SkinUI

#include "ui/controls/CHorizontalLayoutUI.h"

#include <cstring>

namespace SkinUI {

CHorizontalLayoutUI::CHorizontalLayoutUI() : CSeparatedLayoutUI(kRowFlow) {}

CHorizontalLayoutUI::~CHorizontalLayoutUI() = default;

const char* CHorizontalLayoutUI::ClassName() const
{
    return "HorizontalLayoutUI";
}

void* CHorizontalLayoutUI::FindInterface(const char* name)
{
    if (std::strcmp(name, "HorizontalLayout") == 0) {
        return this;
    }
    return CContainerUI::FindInterface(name);
}

} // namespace SkinUI

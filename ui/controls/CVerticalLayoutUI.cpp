#include "ui/controls/CVerticalLayoutUI.h"

#include <cstring>

namespace SkinUI {

CVerticalLayoutUI::CVerticalLayoutUI() : CSeparatedLayoutUI(kColumnFlow) {}

CVerticalLayoutUI::~CVerticalLayoutUI() = default;

const char* CVerticalLayoutUI::ClassName() const
{
    return "VerticalLayoutUI";
}

void* CVerticalLayoutUI::FindInterface(const char* name)
{
    if (std::strcmp(name, "VerticalLayout") == 0) {
        return this;
    }
    return CContainerUI::FindInterface(name);
}

} // namespace SkinUI

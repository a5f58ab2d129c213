#pragma once
// A container that stacks its children from top to bottom. Children with a fixed or measured size keep
// it; the others share what is left, the last of them taking the rounding remainder. Its separator
// (`sepheight`, see CSeparatedLayoutUI) lies at its bottom edge, or its top edge when negative.

#include "ui/controls/CSeparatedLayoutUI.h"

namespace SkinUI {

class CVerticalLayoutUI : public CSeparatedLayoutUI {
public:
    CVerticalLayoutUI();
    ~CVerticalLayoutUI() override;

    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
};

} // namespace SkinUI

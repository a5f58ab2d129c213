#pragma once
// A container that stacks its children from left to right. Children with a fixed or measured size keep
// it; the others share what is left, the last of them taking the rounding remainder. Its separator
// (`sepwidth`, see CSeparatedLayoutUI) lies at its right edge, or its left edge when negative.

#include "ui/controls/CSeparatedLayoutUI.h"

namespace SkinUI {

class CHorizontalLayoutUI : public CSeparatedLayoutUI {
public:
    CHorizontalLayoutUI();
    ~CHorizontalLayoutUI() override;

    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
};

} // namespace SkinUI

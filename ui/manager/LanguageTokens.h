#pragma once

#include "ui/core/CUIString.h"
#include "ui/core/CUIStringMap.h"

namespace SkinUI {

// Replaces every "%{N}" token of `text` whose number N has a text in `texts` (decimal N to an owned
// CUIString) by that text. Tokens without a text, without digits or without the closing brace stay.
void ExpandLanguageTokens(CUIString& text, const CUIStringMap& texts);

} // namespace SkinUI

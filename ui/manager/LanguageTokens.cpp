/*
 * Walks the text from one percent sign to the next and swaps a well-formed numbered token for the
 * map's entry under that number.
 */
#include "LanguageTokens.h"

namespace SkinUI {

void ExpandLanguageTokens(CUIString& text, const CUIStringMap& texts)
{
    for (int p = text.Find('%'); p >= 0; p = text.Find('%', p + 1)) {
        const char* at = text.GetData() + p;
        if (at[1] != '{')
            continue;
        int end = 2;
        while (at[end] >= '0' && at[end] <= '9')
            ++end;
        if (end == 2 || at[end] != '}')
            continue;
        const CUIString number(at + 2, end - 2);
        const auto* replacement = static_cast<const CUIString*>(texts.Find(number.GetData()));
        if (!replacement)
            continue;
        const CUIString token(at, end + 1);
        text.Replace(token.GetData(), replacement->GetData());
        // A shorter replacement can leave p at the end or beyond, where the next search may not
        // start.
        if (p >= text.GetLength())
            break;
    }
}

} // namespace SkinUI

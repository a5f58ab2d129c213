// Rich texts from untrusted bytes, walked token by token as the layout walks them: every token
// lies inside the text and every step moves on.
#include "ui/render/RichTextTokens.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    const size_t length = std::strlen(text.get());
    size_t position = 0;
    bool raw = false;
    for (;;) {
        const SkinUI::RichToken token = SkinUI::ReadRichToken(text.get(), position, raw);
        if (token.kind == SkinUI::RichTokenKind::End)
            break;
        size_t next = token.next;
        if (token.kind == SkinUI::RichTokenKind::Text)
            next = SkinUI::RichRunEnd(text.get(), position, raw);
        if (token.kind == SkinUI::RichTokenKind::OpenTag && token.letter == 'r')
            raw = true;
        if (token.kind == SkinUI::RichTokenKind::RawEnd)
            raw = false;
        if (next <= position || next > length || token.parameterEnd > length)
            std::abort();
        position = next;
    }
    return 0;
}

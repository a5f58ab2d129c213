// Image attribute strings from untrusted bytes: the parser never reads past the string's end.
#include "ui/render/UIDrawInfo.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SkinUI::UIDrawInfo info;
    info.imageString = text.c_str();
    SkinUI::ImageLoadOptions load;
    SkinUI::ParseImageAttributes(info, load);
    return 0;
}

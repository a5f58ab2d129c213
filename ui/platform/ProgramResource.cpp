#include "ui/platform/ProgramResource.h"

#include "ui/platform/WideResourceName.h"

namespace SkinUI {

ProgramResource FindProgramResource(HINSTANCE module, LPCSTR name, LPCSTR type)
{
    if (type == nullptr) {
        return {};
    }
    // GBK names reach the platform as UTF-16, so the lookup never follows the system's code page.
    const WideResourceName wideName(name);
    const WideResourceName wideType(type);
    const HRSRC located = ::FindResourceW(module, wideName.Get(), wideType.Get());
    if (located == nullptr) {
        return {};
    }
    const HGLOBAL loaded = ::LoadResource(module, located);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    const DWORD size = ::SizeofResource(module, located);
    if (bytes == nullptr || size == 0) {
        return {};
    }
    return { static_cast<const uint8_t*>(bytes), size };
}

} // namespace SkinUI

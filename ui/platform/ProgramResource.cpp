#include "ui/platform/ProgramResource.h"

namespace SkinUI {

ProgramResource FindProgramResource(HINSTANCE module, LPCSTR name, LPCSTR type)
{
    if (type == nullptr) {
        return {};
    }
    const HRSRC located = ::FindResourceA(module, name, type);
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

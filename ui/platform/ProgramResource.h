#pragma once
// The bytes of a resource carried in a module's image: the one place the framework looks one up.

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace SkinUI {

// A resource's bytes inside the loaded module; they stay valid while the module is loaded and are
// never freed. Empty when the module has no such resource or it holds no bytes.
struct ProgramResource {
    const uint8_t* data = nullptr;
    size_t size = 0;

    bool IsEmpty() const { return data == nullptr || size == 0; }
};

// `name` and `type` are strings or numbers in the pointer's low word (MAKEINTRESOURCEA); a missing
// type finds nothing.
ProgramResource FindProgramResource(HINSTANCE module, LPCSTR name, LPCSTR type);

} // namespace SkinUI

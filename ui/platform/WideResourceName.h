#pragma once
// A resource name or type as the platform's wide resource calls take it. The framework names
// resources with GBK text or with a number carried in the pointer's low word; the number passes
// through as it is and the text is converted from code page 936, so that looking a resource up
// never depends on the system's ANSI code page.

#include "common/TextEncoding.h"

#include <windows.h>

#include <string>

namespace SkinUI {

class WideResourceName {
public:
    explicit WideResourceName(const char* name)
    {
        if (name == nullptr)
            return;
        if (IS_INTRESOURCE(name)) {
            m_pointer = MAKEINTRESOURCEW(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
            return;
        }
        m_text = text::WideText(name);
        m_pointer = m_text.c_str();
    }
    WideResourceName(const WideResourceName&) = delete;
    WideResourceName& operator=(const WideResourceName&) = delete;

    // Null for a null name; valid while this object lives.
    LPCWSTR Get() const { return m_pointer; }

private:
    std::wstring m_text;
    LPCWSTR m_pointer = nullptr;
};

} // namespace SkinUI

#pragma once
// The process-wide places skin files come from: the module whose resources the program carries,
// the resource folder, and the resource ZIP (a file in that folder, or an archive held in memory)
// with the reader kept open when asked. The manager sets them; image loading and the markup reader
// read skin files through them.

#include "ui/core/CUIString.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace SkinUI {

class ZipReader;

class SkinResources {
public:
    // The ZIP name that stands for an archive held in memory.
    static constexpr const char* kMemoryZipName = "membuffer";

    // The one instance of the process, created on first use and kept until exit.
    static SkinResources& Process();

    void SetModuleInstance(HINSTANCE instance) { m_module = instance; }
    HINSTANCE GetModuleInstance() const { return m_module; }
    // The module whose resources are read: the module instance unless another was set.
    HINSTANCE GetResourceInstance() const { return m_resourceInstance ? m_resourceInstance : m_module; }
    void SetResourceInstance(HINSTANCE instance) { m_resourceInstance = instance; }

    // Keeps `path` with a backslash appended unless it ends in one (or in a slash).
    void SetResourcePath(const char* path);
    const CUIString& GetResourcePath() const { return m_resourcePath; }

    // Opens an archive held in memory (the caller keeps the bytes alive); a second buffer is ignored.
    void SetZipBuffer(const uint8_t* buffer, size_t size);
    // Uses the archive `name` in the resource folder, opened now and kept open when `keepOpen`.
    void SetZipFile(const char* name, bool keepOpen);
    const CUIString& GetZipName() const { return m_zipName; }
    bool IsZipCached() const { return m_keepZipOpen; }
    const ZipReader* GetOpenZip() const { return m_zip.get(); }

    // A skin file's whole bytes: from the resource ZIP when one is set (the open reader, or the
    // archive opened for this one read), else from the resource folder. False when it is missing
    // or empty.
    bool ReadSkinFile(const char* name, std::vector<uint8_t>& bytes) const;
    // A program resource's bytes; `name` is a resource number in decimal or a resource name.
    bool ReadProgramResource(const char* name, const char* type, std::vector<uint8_t>& bytes) const;

private:
    SkinResources();
    ~SkinResources();

    HINSTANCE m_module = nullptr;
    HINSTANCE m_resourceInstance = nullptr;
    CUIString m_resourcePath;
    CUIString m_zipName;
    std::unique_ptr<ZipReader> m_zip;
    bool m_keepZipOpen = true;
};

// A whole, non-empty file read by its ANSI path.
bool ReadWholeAnsiFile(const char* path, std::vector<uint8_t>& bytes);

} // namespace SkinUI

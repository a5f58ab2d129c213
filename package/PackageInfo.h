#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The installer's metadata record and the user's choices at install time. One lives in the main
// window; the install job gets a pointer to it. All texts are in the ANSI code page.
struct PackageInfo {
    std::string url;          // licence page, opened by the licence link
    std::string displayName;  // window caption and caption of every message box
    std::string productName;  // product folder, uninstall key, start-menu folder
    std::string uninstallKey; // below the local-machine root
    std::string clientName;   // client program file name without ".exe"
    std::string serverName;   // server program file name without ".exe"
    std::string publisher;
    std::string installFolder; // the chosen folder, normally ending in a backslash
    std::unique_ptr<uint8_t[]> background; // BMP file image, or null
    int32_t backgroundSize = 0;
    // Set by the main thread before a job starts and cleared by the job's thread at its end; the
    // main thread reads it meanwhile, so it is atomic rather than a plain flag.
    std::atomic<bool> installing { false };
    bool mainPoint = false; // true for the main cashier point, which also gets the server
    int64_t spare1 = 0;
    int64_t spare2 = 0;
    std::string version; // the package's version text, shown in the Programs list; may be empty
};

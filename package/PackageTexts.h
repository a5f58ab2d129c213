#pragma once
// Fixed texts of the package code, in the ANSI code page (GBK). Written as bytes so that every
// compiler produces the same ones; the UTF-8 reading stands beside each.

namespace package {

// A secondary cashier point leaves out every file whose stored name contains one of these.
constexpr char kServerArchiveMarker[] = "RkServer_";
constexpr char kServerProgramMarker[] = "\xB7\xFE\xCE\xF1\xC6\xF7."; // "服务器."

// Diagnostic lines of the unpacker, on standard output.
constexpr char kLineMkdir[] = "mkdir %s\n";
constexpr char kLineStart[] = "start dec\n";
constexpr char kLineInvalidType[] = "invalid type %d\n";
constexpr char kLineEnd[] = "extra end\n";
// A file that could not be written in full (a full disk); it is removed.
constexpr char kLineWriteFailed[] = "cannot write %s\n";

} // namespace package

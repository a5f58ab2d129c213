#pragma once
// Every fixed text and path format of the installation workflow, in one table. Texts are GBK
// (the installer's ANSI code page), written as bytes so that every compiler produces the same;
// the UTF-8 reading stands above each.

namespace messages {

// "%s服务正在运行，请退出服务后安装" — the server is running; with productName
inline constexpr char kMsgServerRunning[] = "%s\xB7\xFE\xCE\xF1\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xAC\xC7\xEB\xCD\xCB\xB3\xF6\xB7\xFE\xCE\xF1\xBA\xF3\xB0\xB2\xD7\xB0";

// "%s正在运行，请关闭%s后安装" — the client is running; with clientName twice
inline constexpr char kMsgClientRunning[] = "%s\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xAC\xC7\xEB\xB9\xD8\xB1\xD5%s\xBA\xF3\xB0\xB2\xD7\xB0";

// "%s服务和%s正在运行，请关闭后安装" — both are running; with productName and clientName
inline constexpr char kMsgBothRunning[] = "%s\xB7\xFE\xCE\xF1\xBA\xCD%s\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xAC\xC7\xEB\xB9\xD8\xB1\xD5\xBA\xF3\xB0\xB2\xD7\xB0";

// "所选磁盘空间不足,磁盘可用空间为%dM,安装所需最少空间为180M" — with the free megabytes
inline constexpr char kMsgDiskTooSmall[] = "\xCB\xF9\xD1\xA1\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xD7\xE3,\xB4\xC5\xC5\xCC\xBF\xC9\xD3\xC3\xBF\xD5\xBC\xE4\xCE\xAA%dM,\xB0\xB2\xD7\xB0\xCB\xF9\xD0\xE8\xD7\xEE\xC9\xD9\xBF\xD5\xBC\xE4\xCE\xAA" "180M";

// "安装程序已损坏，请重新下载" — the package is unusable
inline constexpr char kMsgDamaged[] = "\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xCF\xC2\xD4\xD8";

// "安装失败,请重新选择安装路径" — a chunk could not be decoded or unpacked
inline constexpr char kMsgInstallFailed[] = "\xB0\xB2\xD7\xB0\xCA\xA7\xB0\xDC,\xC7\xEB\xD6\xD8\xD0\xC2\xD1\xA1\xD4\xF1\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6";

// Upgrades and concurrent runs.
// "所选磁盘空间不足,磁盘可用空间为%dM,安装所需最少空间为%dM" — the same refusal for a package that needs
// more than 180M; with the free and the needed megabytes
inline constexpr char kMsgDiskTooSmallFor[] = "\xCB\xF9\xD1\xA1\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xD7\xE3,\xB4\xC5\xC5\xCC\xBF\xC9\xD3\xC3\xBF\xD5\xBC\xE4\xCE\xAA%dM,\xB0\xB2\xD7\xB0\xCB\xF9\xD0\xE8\xD7\xEE\xC9\xD9\xBF\xD5\xBC\xE4\xCE\xAA%dM";

// "%s正被其他程序使用，请关闭该程序后安装" — a file of the installed version is held open by another
// program; with its path
inline constexpr char kMsgFileInUse[] = "%s\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3\xA3\xAC\xC7\xEB\xB9\xD8\xB1\xD5\xB8\xC3\xB3\xCC\xD0\xF2\xBA\xF3\xB0\xB2\xD7\xB0";

// "%s的另一个安装或卸载程序正在运行，请等待其结束后再试" — another installer or uninstaller of the
// product runs; with productName
inline constexpr char kMsgAnotherInstaller[] = "%s\xB5\xC4\xC1\xED\xD2\xBB\xB8\xF6\xB0\xB2\xD7\xB0\xBB\xF2\xD0\xB6\xD4\xD8\xB3\xCC\xD0\xF2\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xAC\xC7\xEB\xB5\xC8\xB4\xFD\xC6\xE4\xBD\xE1\xCA\xF8\xBA\xF3\xD4\xD9\xCA\xD4";

// The server program itself, as the product folder holds it ("<product>\<server>.exe"), also counts
// as the running server.
// Our uninstaller, placed in the product folder, and its registered quiet form.
inline constexpr char kUninstallerName[] = "Uninstaller.exe";
inline constexpr char kPayloadUninstallerName[] = "Uninstall.exe";
inline constexpr char kFmtOurUninstallString[] = "\"%s%s\\%s\"";        // chosen folder, product, ours
inline constexpr char kFmtQuietUninstallString[] = "\"%s%s\\%s\" /S";   // the same, silent
inline constexpr char kValueQuietUninstallString[] = "QuietUninstallString";

// Running-program search texts: the product folder's name, a backslash and the client program; and
// the product folder's name followed by the Java runtime's windowless launcher, which runs the server.
inline constexpr char kFmtProgramInFolder[] = "%s\\%s.exe";
inline constexpr char kJavaLauncher[] = "jre7\\bin\\javaw";

// The product folder: the chosen folder, the product name and a backslash.
inline constexpr char kFmtProductFolder[] = "%s%s\\";

// Registration.
inline constexpr char kFmtProgramPath[] = "%s%s.exe";   // product folder, program name
inline constexpr char kFmtShortcutName[] = "%s.lnk";    // program name
inline constexpr char kFmtInFolder[] = "%s\\%s";        // folder, name
inline constexpr char kFmtDisplayIcon[] = "%s%s\\%s.exe"; // chosen folder, product, server or client name
inline constexpr char kFmtUninstallString[] = "%s%s\\Uninstall.exe"; // chosen folder, product
// Shown as the version of packages that carry no version text of their own.
inline constexpr char kDisplayVersion[] = "1.10.10";
inline constexpr char kOpenVerb[] = "open";

// Names of the uninstall entry's values, in the order they are written.
inline constexpr char kValueDisplayName[] = "DisplayName";
inline constexpr char kValueDisplayIcon[] = "DisplayIcon";
inline constexpr char kValueDisplayVersion[] = "DisplayVersion";
inline constexpr char kValuePublisher[] = "Publisher";
inline constexpr char kValueUninstallString[] = "UninstallString";
inline constexpr char kValueInstallLocation[] = "InstallLocation";
inline constexpr char kValueSource[] = "Source";
// Values the platform's Programs list shows or obeys.
inline constexpr char kValueEstimatedSize[] = "EstimatedSize"; // DWORD, KiB of the installed tree
inline constexpr char kValueInstallDate[] = "InstallDate";     // YYYYMMDD
inline constexpr char kValueNoModify[] = "NoModify";           // DWORD 1
inline constexpr char kValueNoRepair[] = "NoRepair";           // DWORD 1
inline constexpr char kValueUrlInfoAbout[] = "URLInfoAbout";   // the licence page

} // namespace messages

// ---- Folder checks (the command line's /D=, the path edit, the registry's InstallLocation) ----
namespace messages {

// "磁盘%s不存在,请插入磁盘或重新选择安装路径" — the chosen folder's drive is not there; with the
// drive ("D:\")
inline constexpr char kMsgDriveMissing[] = "\xB4\xC5\xC5\xCC%s\xB2\xBB\xB4\xE6\xD4\xDA,\xC7\xEB\xB2\xE5\xC8\xEB\xB4\xC5\xC5\xCC\xBB\xF2\xD6\xD8\xD0\xC2\xD1\xA1\xD4\xF1\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6";

// "安装路径%s中有安装程序不支持的字符,请重新选择安装路径" — the folder of /D= or of the folder browser
// holds a character GBK cannot hold (each shown as "?"); with that folder
inline constexpr char kMsgFolderNotInGbk[] = "\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6%s\xD6\xD0\xD3\xD0\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xB2\xBB\xD6\xA7\xB3\xD6\xB5\xC4\xD7\xD6\xB7\xFB,\xC7\xEB\xD6\xD8\xD0\xC2\xD1\xA1\xD4\xF1\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6";

} // namespace messages

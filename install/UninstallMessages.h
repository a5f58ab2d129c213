#pragma once
// The uninstaller's own texts, GBK bytes with the UTF-8 reading above each. Refusals it shares
// with the installer (a running client or server, another installer at work) use the installer's
// texts in Messages.h.

namespace messages {

// "确定要卸载%s吗？" — asked before anything is removed; with productName
inline constexpr char kMsgUninstallConfirm[] = "\xC8\xB7\xB6\xA8\xD2\xAA\xD0\xB6\xD4\xD8%s\xC2\xF0\xA3\xBF";

// "%s已卸载" — the removal is done; with productName
inline constexpr char kMsgUninstalled[] = "%s\xD2\xD1\xD0\xB6\xD4\xD8";

// "找不到%s的安装记录，无法卸载" — no readable install record beside the uninstaller; with the folder
inline constexpr char kMsgUninstallNoRecord[] = "\xD5\xD2\xB2\xBB\xB5\xBD%s\xB5\xC4\xB0\xB2\xD7\xB0\xBC\xC7\xC2\xBC\xA3\xAC\xCE\xDE\xB7\xA8\xD0\xB6\xD4\xD8";

// "%s已卸载，但以下文件无法删除：%s" — removed, but some files could not be; with productName and the
// first such path
inline constexpr char kMsgUninstallLeftFiles[] = "%s\xD2\xD1\xD0\xB6\xD4\xD8\xA3\xAC\xB5\xAB\xD2\xD4\xCF\xC2\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xC9\xBE\xB3\xFD\xA3\xBA%s";

// "卸载%s" — the uninstaller's caption; with productName
inline constexpr char kFmtUninstallCaption[] = "\xD0\xB6\xD4\xD8%s";

// "卸载" and "取消" — the confirmation panel's buttons
inline constexpr char kUninstallButton[] = "\xD0\xB6\xD4\xD8";
inline constexpr char kCancelButton[] = "\xC8\xA1\xCF\xFB";

// "正在卸载" — the progress panel's title
inline constexpr char kUninstalling[] = "\xD5\xFD\xD4\xDA\xD0\xB6\xD4\xD8";

// "%d%" — the progress panel's percentage beside its title
inline constexpr char kFmtUninstallPercentage[] = "%d%%";

} // namespace messages

#pragma once
// The uninstaller window's names: its native class, its skin file and the controls of that skin
// its code finds by name. The texts it shows are GBK and live with the uninstaller's messages in
// install/UninstallMessages.h.

namespace uninstallertexts {

inline constexpr char kWindowClassName[] = "UIUninstallFrame";
// A second markup file of the installer's skin archive, drawn from the same pictures.
inline constexpr char kSkinFile[] = "uninstall.xml";

// The confirmation panel.
inline constexpr char kConfirmPanel[] = "confirm";
inline constexpr char kConfirmText[] = "confirmText";
inline constexpr char kUninstall[] = "uninstall";
inline constexpr char kCancel[] = "cancel";
inline constexpr char kClose[] = "close";
// The progress panel.
inline constexpr char kProgressPanel[] = "uninstalling";
inline constexpr char kProgressTitle[] = "uninstallTitle";
inline constexpr char kPercentText[] = "percentText";
inline constexpr char kProgress[] = "progress";

inline constexpr char kNotifyWindowInit[] = "windowinit";
inline constexpr char kNotifyClick[] = "click";

} // namespace uninstallertexts

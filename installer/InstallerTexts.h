#pragma once
// Every fixed text and name of the installer window, in one table. Texts shown to the user are GBK
// (the installer's ANSI code page), written as bytes so that every compiler produces the same; the
// UTF-8 reading stands above each.

namespace installertexts {

// "正在安装 %d%s" — the progress text, with the percentage and "%": 正在安装, a blank, the number
// and the percent sign with no blank before it.
inline constexpr char kFmtInstalling[] = "\xD5\xFD\xD4\xDA\xB0\xB2\xD7\xB0 %d%s";
inline constexpr char kPercentSign[] = "%";
// "正在安装 0%" — shown the moment the install button starts a run.
inline constexpr char kInstallingZero[] = "\xD5\xFD\xD4\xDA\xB0\xB2\xD7\xB0 0%";
// "选择安装路径" — the folder browser's title.
inline constexpr char kBrowseTitle[] = "\xD1\xA1\xD4\xF1\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6";

// The window's native class and where its skin comes from.
inline constexpr char kWindowClassName[] = "UIMainFrame";
inline constexpr char kSkinFolder[] = "skin\\";
inline constexpr char kSkinFile[] = "test.xml";
inline constexpr int kSkinResourceId = 101;

// Controls of the skin that the window's code finds by name.
inline constexpr char kMain[] = "main";
inline constexpr char kBeforeInstall[] = "beforInstall"; // spelt as the skin spells it
inline constexpr char kOnInstall[] = "onInstall";
inline constexpr char kPathEdit[] = "installPathEdit";
inline constexpr char kProgress[] = "progress";
inline constexpr char kProgressText[] = "progressText";
inline constexpr char kHide[] = "hide";
inline constexpr char kClose[] = "close";
inline constexpr char kLicenceCheck[] = "licenceCheck";
inline constexpr char kLicenceLink[] = "licenceLink";
inline constexpr char kChangeInstallPath[] = "changeInstallPath";
inline constexpr char kInstall[] = "install";
inline constexpr char kMainCheck[] = "mainCheck";
inline constexpr char kMainCheckText[] = "mainCheckText";
inline constexpr char kSubCheck[] = "subCheck";
inline constexpr char kSubCheckText[] = "subCheckText";
// No control of the skin has this name; a focus change to it would not take the typed folder.
inline constexpr char kInstallPath[] = "installPath";

// What a screen reader calls the controls that show a picture rather than a text.
// "主收银点" — the main cashier point, as the role button beside it says.
inline constexpr char kSpokenMainPoint[] = "\xD6\xF7\xCA\xD5\xD2\xF8\xB5\xE3";
// "副收银点" — the secondary cashier point.
inline constexpr char kSpokenSecondaryPoint[] = "\xB8\xB1\xCA\xD5\xD2\xF8\xB5\xE3";
// "安装路径" — the installation folder (the path edit).
inline constexpr char kSpokenFolder[] = "\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6";
// "选择安装路径" — choose the installation folder (the folder button).
inline constexpr char kSpokenBrowse[] = "\xD1\xA1\xD4\xF1\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6";
// "我已阅读并同意许可协议" — the agreement tick, as the text beside it says.
inline constexpr char kSpokenAgreement[] = "\xCE\xD2\xD2\xD1\xD4\xC4\xB6\xC1\xB2\xA2\xCD\xAC\xD2\xE2\xD0\xED\xBF\xC9\xD0\xAD\xD2\xE9";
// "最小化" — minimise.
inline constexpr char kSpokenMinimise[] = "\xD7\xEE\xD0\xA1\xBB\xAF";
// "关闭" — close.
inline constexpr char kSpokenClose[] = "\xB9\xD8\xB1\xD5";

// Images of the skin archive the handlers switch, and the package background's registered name.
inline constexpr char kImageBack[] = "back.png";
inline constexpr char kImageCheck[] = "check.png";
inline constexpr char kImageUncheck[] = "uncheck.png";
inline constexpr char kImageSelected[] = "selected.png";
inline constexpr char kImageUnselected[] = "unSelected.png";
inline constexpr char kImageMainBackground[] = "mainBackGround";
inline constexpr int kBackgroundWidth = 600;
inline constexpr int kBackgroundHeight = 400;

// Notification types the window acts on.
inline constexpr char kNotifyWindowInit[] = "windowinit";
inline constexpr char kNotifySetFocus[] = "setfocus";
inline constexpr char kNotifyKillFocus[] = "killfocus";
inline constexpr char kNotifyClick[] = "click";
inline constexpr char kNotifyLink[] = "link";

// The shell verb for the licence page.
inline constexpr char kOpenVerb[] = "open";

} // namespace installertexts

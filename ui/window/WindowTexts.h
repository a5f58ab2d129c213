#pragma once
// Every fixed text and name of the window layer, in one table. Texts shown to the user are GBK (the
// program's ANSI code page), written as bytes so that every compiler produces the same; the UTF-8
// reading stands above each.

namespace SkinUI::windowtexts {

// "加载资源文件失败" — the skin could not be turned into a control tree
inline constexpr char kMsgSkinLoadFailed[] = "\xBC\xD3\xD4\xD8\xD7\xCA\xD4\xB4\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC";
// The caption of that message box.
inline constexpr char kCaptionSkinLoadFailed[] = "SkinUI";

// The window property that binds a superclassed native window to its wrapper.
inline constexpr wchar_t kWrapperProperty[] = L"WndX";

// Resource types of the skin: a ZIP archive of the whole skin, and a single markup file.
inline constexpr char kZipResourceType[] = "ZIPRES";
inline constexpr char kMarkupResourceType[] = "xml";

// Controls that keep mouse input to themselves inside the caption area.
inline constexpr const char* kCaptionExemptClasses[] = { "ButtonUI", "OptionUI", "TextUI" };

// The window buttons a skin may carry.
inline constexpr char kCloseButton[] = "closebtn";
inline constexpr char kMinimiseButton[] = "minbtn";
inline constexpr char kMaximiseButton[] = "maxbtn";
inline constexpr char kRestoreButton[] = "restorebtn";

// The notification type the window base dispatches to OnClick.
inline constexpr char kNotifyClick[] = "click";

} // namespace SkinUI::windowtexts

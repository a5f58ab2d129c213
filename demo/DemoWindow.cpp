/*
 * Shows one titled window and keeps the process alive until it is closed. RunStandInWindow puts
 * the caption, the text and two fonts where the window procedure can reach them, then creates the
 * window and pumps messages. StandInProc passes each WM_PAINT to Paint, which reads that shared
 * state without checking it, so it must be set before the window exists.
 */
#include "DemoWindow.h"

namespace demo {

namespace {

const wchar_t* g_caption = L"";
const wchar_t* g_text = L"";

// One GDI font, deleted with its owner.
class Font {
public:
    // The minus sign makes CreateFontW take `pixels` as the character height; a positive value
    // would be the cell height, which includes internal leading.
    explicit Font(int pixels, int weight)
        : m_font(::CreateFontW(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"微软雅黑"))
    {
    }
    ~Font()
    {
        if (m_font)
            ::DeleteObject(m_font);
    }
    // A copy would hold the same handle, and both destructors would delete it.
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    HFONT Get() const { return m_font; }

private:
    HFONT m_font;
};

// Both point at locals of RunStandInWindow, so they are valid only until it returns.
const Font* g_titleFont = nullptr;
const Font* g_textFont = nullptr;

// A blue band across the top with the program's caption, and its one line centred below: large
// enough to read on a till's screen, where the client runs maximised.
void Paint(HWND window, HDC dc)
{
    RECT client;
    ::GetClientRect(window, &client);
    RECT band = client;
    band.bottom = band.top + 72;
    HBRUSH blue = ::CreateSolidBrush(RGB(0x1F, 0x5F, 0xB8));
    ::FillRect(dc, &band, blue);
    ::DeleteObject(blue);
    ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = ::SelectObject(dc, g_titleFont->Get());
    ::SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    RECT title = band;
    title.left += 28;
    ::DrawTextW(dc, g_caption, -1, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, g_textFont->Get());
    ::SetTextColor(dc, RGB(0x33, 0x33, 0x33));
    RECT body = client;
    body.top = band.bottom;
    ::DrawTextW(dc, g_text, -1, &body, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
}

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also clears the update region; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = ::BeginPaint(window, &paint);
        Paint(window, dc);
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_SIZE:
        // The text stays centred in the whole window, not only in the part that was uncovered.
        ::InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int RunStandInWindow(HINSTANCE instance, const wchar_t* className, const wchar_t* caption, const wchar_t* text,
                     int showCommand)
{
    g_caption = caption;
    g_text = text;
    const Font titleFont(30, FW_BOLD);
    const Font textFont(26, FW_NORMAL);
    g_titleFont = &titleFont;
    g_textFont = &textFont;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = StandInProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour given in place of a brush must be its index plus one. This brush erases the
    // area below the band, which Paint leaves unfilled.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className;
    if (!::RegisterClassW(&windowClass))
        return 1;
    HWND window = ::CreateWindowExW(0, className, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                                    240, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ::ShowWindow(window, showCommand);
    MSG message;
    // GetMessageW gives 0 for the WM_QUIT posted on WM_DESTROY and -1 on an error; "> 0" ends the
    // loop on both.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

} // namespace demo

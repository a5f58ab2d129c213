/*
 * Lays out and draws text with inline tags for fonts, colours, links, images and spacing, wrapping
 * it to a rectangle. DrawRichText clips to the caller's rectangle, moves it for alignment after
 * measuring through a call to itself, finds the link under the pointer and hands the rest to
 * RichTextLayout. The layout turns tokens into positions one line at a time: a measuring pass
 * finds the line's height and link rectangles, then the saved state is restored and a drawing pass
 * paints with that height. Both passes run the same code, with m_drawing telling them apart.
 */
#include "RichTextDrawing.h"

#include "common/TextEncoding.h"
#include "ui/core/ValueFormats.h"
#include "ui/render/IDrawResourcesUI.h"
#include "ui/render/ColorRef.h"
#include "ui/render/ImageDrawing.h"
#include "ui/render/RichTextTokens.h"
#include "ui/render/TextDrawing.h"
#include "ui/render/UIClip.h"
#include "ui/render/UIDrawInfo.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace SkinUI {

namespace {

// Fonts made for {f face …} and for bold, underline and italic variants get ids from here on.
std::atomic<int> g_nextTagFontId { 30000 };

// The rectangle the alignment measurement lays the text out in.
const CUIRect kMeasureArea(0, 0, 9999, 100);

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What a line must start from again when it is drawn after being measured.
struct LineStart {
    size_t position = 0;
    std::vector<UIFontInfo*> fonts;
    std::vector<uint32_t> colors;
    std::vector<int> spacings;
    bool raw = false;
    bool selected = false;
    bool inLink = false;
    int linkIndex = 0;
    POINT linkStart {};
};

// One object serves one Run; LinkCount, Widest and Bottom hold its results afterwards.
class RichTextLayout {
public:
    RichTextLayout(HDC dc, IDrawResourcesUI* manager, const CUIRect& rect, const CUIString& text, uint32_t color,
                   CUIRect* links, CUIString* arguments, int capacity, UINT style, const CUIString& hover)
        : m_dc(dc), m_manager(manager), m_rect(rect), m_text(text.GetData()), m_baseColor(color), m_links(links),
          m_arguments(arguments), m_capacity(capacity), m_style(style), m_hover(hover),
          m_measuring((style & TextStyle::CalcRect) != 0)
    {
    }

    void Run()
    {
        m_previousFont = ::SelectObject(m_dc, m_manager->GetDefaultFontInfo()->font);
        ::SetBkMode(m_dc, TRANSPARENT);
        ::SetTextColor(m_dc, ToColorRef(m_baseColor));
        ::SetBkColor(m_dc, ToColorRef(m_manager->GetDefaultSelectedColor()));
        m_widest = m_rect.left;
        m_y = m_rect.top;
        m_linkStart = POINT { m_rect.left, m_y };
        while (m_rect.GetWidth() > 0) {
            const LineStart start = Save();
            const int top = m_y;
            m_drawing = false;
            // Measuring starts from the current font's line and grows as taller fonts, spacings
            // and images turn up. The drawing pass then gets the final height from the start, so
            // that text before a tall image is placed right.
            const bool more = LayLine(top, StartingLineHeight());
            const int height = m_lineHeight;
            if (!m_measuring) {
                const LineStart end = Save();
                Restore(start);
                m_drawing = true;
                LayLine(top, height);
                // Drawing can leave the link slot behind the measuring pass, because FinishLine
                // advances it only there for a link that runs on; the state measured at the line's
                // end is therefore put back.
                Restore(end);
            }
            m_lastLineBottom = top + height;
            m_y = top + height;
            // A link that goes on after the wrap gets its next rectangle from the left edge of the
            // new line.
            m_linkStart = POINT { m_rect.left, m_y };
            // Measuring goes on below the rectangle's bottom to find the full height; drawing
            // stops once a line reaches it.
            if (!more || (m_style & TextStyle::SingleLine) || (!m_measuring && m_y >= m_rect.bottom))
                break;
        }
        ::SelectObject(m_dc, m_previousFont);
    }

    int LinkCount() const { return m_linkIndex; }
    int Widest() const { return m_widest; }
    int Bottom() const { return std::max(m_lastLineBottom, m_lowestImage); }

private:
    UIFontInfo* Font() const { return m_fonts.empty() ? m_manager->GetDefaultFontInfo() : m_fonts.back(); }
    int FontLine() const { return Font()->metrics.tmHeight + Font()->metrics.tmExternalLeading; }
    int Spacing() const { return m_spacings.empty() ? 0 : m_spacings.back(); }
    int StartingLineHeight() const { return FontLine() + Spacing(); }
    uint32_t Color() const { return m_colors.empty() ? m_baseColor : m_colors.back(); }

    LineStart Save() const
    {
        return { m_position, m_fonts, m_colors, m_spacings, m_raw, m_selected, m_inLink, m_linkIndex, m_linkStart };
    }
    void Restore(const LineStart& s)
    {
        m_position = s.position;
        m_fonts = s.fonts;
        m_colors = s.colors;
        m_spacings = s.spacings;
        m_raw = s.raw;
        m_selected = s.selected;
        m_inLink = s.inLink;
        m_linkIndex = s.linkIndex;
        m_linkStart = s.linkStart;
        SelectFont();
        ::SetTextColor(m_dc, ToColorRef(Color()));
    }

    // The drawing pass must keep the height it was given, or runs on the same line would be placed
    // against different bottoms.
    void RaiseLineHeight(int height)
    {
        if (!m_drawing)
            m_lineHeight = std::max(m_lineHeight, height);
    }

    void SelectFont()
    {
        ::SelectObject(m_dc, Font()->font);
        RaiseLineHeight(FontLine() + Spacing());
    }

    void PushFont(UIFontInfo* font)
    {
        if (!font)
            return;
        m_fonts.push_back(font);
        SelectFont();
    }

    // The current font with other style flags, found among the manager's fonts or made once.
    UIFontInfo* Variant(bool bold, bool underline, bool italic)
    {
        const UIFontInfo* base = Font();
        return FindOrCreate(base->name.GetData(), base->size, bold, underline, italic);
    }

    // Looks for an equal font first, since the same tag is met in both passes and at every
    // repaint; without the lookup each visit would add a font. New ids come from a counter shared
    // by all drawings.
    UIFontInfo* FindOrCreate(const char* face, int size, bool bold, bool underline, bool italic)
    {
        HFONT font = m_manager->FindFont(face, size, bold, underline, italic);
        if (!font)
            font = m_manager->AddFont(g_nextTagFontId++, face, size, bold, underline, italic);
        return font ? m_manager->GetFontInfo(font) : nullptr;
    }

    // Going from italic back to upright text shifts what follows by half the C width (the part
    // after the glyph) of an italic space. It is measured before the pop, while the italic font is
    // still selected. When the font underneath is italic too, there is no shift.
    void PopFont()
    {
        const bool wasItalic = Font()->italic;
        int trailing = 0;
        if (wasItalic) {
            ABC abc {};
            if (::GetCharABCWidthsW(m_dc, L' ', L' ', &abc))
                trailing = abc.abcC / 2;
        }
        if (!m_fonts.empty())
            m_fonts.pop_back();
        SelectFont();
        if (wasItalic && !Font()->italic)
            m_x += trailing;
    }

    void UpdateTextColor() { ::SetTextColor(m_dc, ToColorRef(Color())); }

    int TextWidth(const char* text, size_t length) const
    {
        SIZE size {};
        const std::wstring wide = text::WideText(std::string_view(text, length));
        ::GetTextExtentPoint32W(m_dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        return size.cx;
    }

    // Selected text is painted with an opaque background in the selection colour that Run set; the
    // mode goes back to transparent for later runs.
    void DrawRun(int x, int y, const char* text, size_t length)
    {
        ::SetBkMode(m_dc, m_selected ? OPAQUE : TRANSPARENT);
        const std::wstring wide = text::WideText(std::string_view(text, length));
        ::TextOutW(m_dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
        ::SetBkMode(m_dc, TRANSPARENT);
    }

    // Lays out (and, on the drawing pass, draws) one line starting at m_position; returns whether
    // text remains after it.
    bool LayLine(int top, int lineHeight)
    {
        m_x = m_rect.left;
        m_lineTop = top;
        m_lineHeight = lineHeight;
        // Remembers the first slot of this line, so that FinishLine can give the line's links
        // their final bottom. The drawing pass leaves the links alone.
        if (!m_drawing)
            m_lineLinks = m_linkIndex;
        bool lineEnds = false;
        while (!lineEnds) {
            const RichToken token = ReadRichToken(m_text, m_position, m_raw);
            switch (token.kind) {
            case RichTokenKind::End:
                FinishLine();
                return false;
            case RichTokenKind::Newline:
                m_position = token.next;
                lineEnds = true;
                break;
            case RichTokenKind::RawEnd:
                m_raw = false;
                m_position = token.next;
                break;
            case RichTokenKind::OpenTag:
                lineEnds = OpenTag(token);
                break;
            case RichTokenKind::CloseTag:
                m_position = token.next;
                lineEnds = CloseTag(token.letter);
                break;
            case RichTokenKind::Escape:
            case RichTokenKind::Space: {
                // One character; when it does not fit it waits for the next line.
                const char character = token.kind == RichTokenKind::Space ? ' ' : token.character;
                lineEnds = !Character(character);
                if (!lineEnds)
                    m_position = token.next;
                break;
            }
            case RichTokenKind::Text:
                lineEnds = TextRun();
                break;
            }
            if (m_x >= m_rect.right)
                lineEnds = true;
        }
        FinishLine();
        // Text that ends in a newline gets no empty line after it: "a" followed by a newline is
        // one line high.
        return m_text[m_position] != '\0';
    }

    // Does its work at the end of the measuring pass, when the line's height is final. A link
    // closed earlier on the line got a bottom from its font alone, which is set here to the line's
    // bottom.
    void FinishLine()
    {
        if (m_drawing)
            return;
        // A link still open goes on in the next slot, from the next line's start.
        if (m_inLink && m_linkIndex < m_capacity && m_links) {
            m_links[m_linkIndex] = CUIRect(m_linkStart.x, m_linkStart.y, std::min<int>(m_x, m_rect.right),
                                           m_lineTop + m_lineHeight);
            // The argument is copied to the next slot, so each piece of a wrapped link carries it:
            // a link over two lines takes two slots with equal arguments.
            const CUIString argument = m_arguments ? m_arguments[m_linkIndex] : CUIString();
            ++m_linkIndex;
            if (m_linkIndex < m_capacity && m_arguments)
                m_arguments[m_linkIndex] = argument;
        }
        for (int i = m_lineLinks; m_links && i < m_linkIndex; ++i)
            m_links[i].bottom = m_lineTop + m_lineHeight;
    }

    // Returns whether the line ends after the tag.
    bool OpenTag(const RichToken& token)
    {
        const char* parameter = m_text + token.parameter;
        const CUIString value(parameter, static_cast<int>(token.parameterEnd - token.parameter));
        bool lineEnds = false;
        switch (token.letter) {
        case 'a': {
            // The argument runs up to the closing bracket, trailing blanks included.
            const CUIString argument(value);
            if (m_linkIndex < m_capacity && m_arguments && !m_drawing)
                m_arguments[m_linkIndex] = argument;
            // Comparing arguments, not slots, lights up all of a wrapped link when the pointer is
            // over one piece; links that share an argument light up together.
            const bool hovered = !m_hover.IsEmpty() && argument == m_hover.GetData();
            m_colors.push_back(hovered ? m_manager->GetDefaultLinkHoverFontColor() : m_manager->GetDefaultLinkFontColor());
            UpdateTextColor();
            if (!Font()->underline)
                PushFont(Variant(Font()->bold, true, Font()->italic));
            m_linkStart = POINT { m_x, m_lineTop };
            m_inLink = true;
            break;
        }
        case 'b':
            if (!Font()->bold)
                PushFont(Variant(true, Font()->underline, Font()->italic));
            break;
        case 'u':
            if (!Font()->underline)
                PushFont(Variant(Font()->bold, true, Font()->italic));
            break;
        case 'i':
            if (value.IsEmpty()) {
                if (!Font()->italic)
                    PushFont(Variant(Font()->bold, Font()->underline, true));
            } else if (!Image(value)) {
                return true; // does not fit: read again at the start of the next line
            }
            break;
        case 'f':
            PushFont(FontTag(value));
            break;
        case 'c': {
            m_colors.push_back(ParseColor(value.GetData()));
            UpdateTextColor();
            break;
        }
        case 'p':
            // A break comes when something already stands on the line, so a tag at the line's
            // start adds no empty line. The spacing raises this line too, and the following ones
            // through StartingLineHeight.
            lineEnds = m_x > m_rect.left;
            m_spacings.push_back(ParseInt(value.GetData()));
            RaiseLineHeight(Spacing() + FontLine());
            break;
        case 'n':
            lineEnds = !(m_style & TextStyle::SingleLine);
            break;
        case 'x':
            m_x += ParseInt(value.GetData());
            m_widest = std::max(m_widest, m_x);
            break;
        case 'y':
            // Replaces the height, unlike RaiseLineHeight, so a line can become lower than its
            // font; a later font or image can raise it again. The drawing pass already has the
            // result.
            if (!m_drawing)
                m_lineHeight = ParseInt(value.GetData());
            break;
        case 's':
            m_selected = !m_selected;
            break;
        case 'r':
            m_raw = true;
            break;
        default:
            break; // letters without a meaning are skipped
        }
        m_position = token.next;
        return lineEnds;
    }

    bool CloseTag(char letter)
    {
        switch (letter) {
        case 'a':
            if (m_linkIndex < m_capacity && m_links && !m_drawing)
                m_links[m_linkIndex] = CUIRect(m_linkStart.x, m_linkStart.y, m_x, m_lineTop + FontLine());
            // The index stops at the capacity, so LinkCount never exceeds the arrays; further
            // links are drawn but not reported.
            if (m_linkIndex < m_capacity)
                ++m_linkIndex;
            m_inLink = false;
            if (!m_colors.empty())
                m_colors.pop_back();
            UpdateTextColor();
            PopFont();
            break;
        case 'b':
        case 'u':
        case 'i':
        case 'f':
            PopFont();
            break;
        case 'c':
            if (!m_colors.empty())
                m_colors.pop_back();
            UpdateTextColor();
            break;
        case 'p': {
            const bool lineEnds = m_x > m_rect.left;
            if (!m_spacings.empty())
                m_spacings.pop_back();
            RaiseLineHeight(Spacing() + FontLine());
            return lineEnds;
        }
        case 's':
            m_selected = !m_selected;
            break;
        default:
            break;
        }
        return false;
    }

    UIFontInfo* FontTag(const CUIString& value)
    {
        const char* p = value.GetData();
        while (*p == ' ')
            ++p;
        if (*p >= '0' && *p <= '9')
            return m_manager->GetFontInfo(ParseInt(p));
        // A face name, an optional size and style words.
        const char* faceEnd = p;
        while (*faceEnd != '\0' && *faceEnd != ' ')
            faceEnd += text::CharLength(faceEnd);
        const CUIString face(p, static_cast<int>(faceEnd - p));
        const char* rest = faceEnd;
        while (*rest == ' ')
            ++rest;
        // Size 10 is used when none is given. "Serif 14 Bold" gives the face Serif, size 14 and
        // the bold style; a face name ends at its first blank.
        int size = 10;
        if (*rest >= '0' && *rest <= '9') {
            size = ParseInt(rest, &rest);
        }
        CUIString styles(rest);
        styles.MakeLower();
        return FindOrCreate(face.GetData(), size, styles.Find("bold") >= 0, styles.Find("underline") >= 0,
                            styles.Find("italic") >= 0);
    }

    // Returns false when the image must move to the next line.
    bool Image(const CUIString& value)
    {
        CUIString name;
        CUIString type;
        int count = 1;
        int index = 0;
        if (value.Find("file='") >= 0 || value.Find("res='") >= 0) {
            UIDrawInfo info;
            ImageLoadOptions load;
            info.imageString = value;
            ParseImageAttributes(info, load);
            name = info.imageName;
            type = load.resourceType;
        } else {
            // The short form is a name, a count and an index: the picture is a strip of `count`
            // equal images side by side, of which one is shown. A 64 pixel wide strip with count 4
            // and index 2 shows columns 32 to 47.
            const int space = value.Find(' ');
            name = space < 0 ? value : value.Left(space);
            if (space >= 0) {
                const char* after = nullptr;
                count = ParseInt(value.GetData() + space, &after);
                index = ParseInt(after);
            }
        }
        // Keeps the division below from a zero count; an index outside the strip shows its first
        // image.
        if (count < 1)
            count = 1;
        if (index < 0 || index >= count)
            index = 0;
        UIImageInfo* image = m_manager->GetOrLoadImage(name.GetData(), type.IsEmpty() ? nullptr : type.GetData(), 0, false);
        if (!image)
            return true; // a missing image is skipped
        const int width = image->width / count;
        const int height = image->height;
        // At the line's start the image is taken even when it is too wide; refusing it there would
        // repeat forever.
        if (m_x + width > m_rect.right && m_x > m_rect.left && !(m_style & TextStyle::SingleLine))
            return false;
        if (m_drawing) {
            // An image lower than the line is centred in it: 12 pixels in a line of 20 leave 4
            // above and below. A higher one, possible after the y tag, stands on the line's bottom
            // and sticks out above.
            int bottom = m_lineTop + m_lineHeight;
            if (height < m_lineHeight)
                bottom -= (m_lineHeight - height) / 2;
            const CUIRect dest(m_x, bottom - height, m_x + width, bottom);
            BlitImage(m_dc, image->bitmap, dest, dest, CUIRect(index * width, 0, (index + 1) * width, height), CUIRect(),
                      image->alpha, 255, false, false, false);
        }
        RaiseLineHeight(height);
        m_x += width;
        m_lowestImage = std::max(m_lowestImage, m_lineTop + height);
        m_widest = std::max(m_widest, m_x);
        return true;
    }

    // A text run from m_position; returns whether the line ends after it.
    bool TextRun()
    {
        const char* start = m_text + m_position;
        const size_t end = RichRunEnd(m_text, m_position, m_raw);
        const size_t available = end - m_position;
        if (available == 0) { // cannot happen for a token read as text; never stand still
            ++m_position;
            return false;
        }
        // Multiplying by the widest character gives an upper estimate, which saves measuring the
        // text while it still fits. With 20 pixels per character and 200 left, measuring starts at
        // the tenth character.
        const int maxCharWidth = std::max<int>(1, Font()->metrics.tmMaxCharWidth);
        std::vector<size_t> boundaries; // byte length after each character
        size_t length = 0;
        // A break point of 0 with hasBreak set stands for the whole run moving to the next line.
        // At the line's start hasBreak stays false until a real break is found, so a long word is
        // split instead of being moved down again and again.
        size_t breakPoint = 0;
        bool hasBreak = (m_style & TextStyle::WordBreak) && m_x > m_rect.left; // the run may move down whole
        bool overflow = false;
        while (length < available) {
            const size_t step = text::CharLength(start + length);
            const size_t candidate = std::min(length + step, available);
            const int estimate = static_cast<int>(boundaries.size() + 1) * maxCharWidth;
            if (m_x + estimate >= m_rect.right && m_x + TextWidth(start, candidate) > m_rect.right) {
                overflow = true;
                if (m_x == m_rect.left) { // a word longer than the line keeps the crossing character
                    length = candidate;
                    boundaries.push_back(length);
                }
                break;
            }
            length = candidate;
            boundaries.push_back(length);
            // A break is allowed after any character that is not an ASCII letter, which covers
            // digits, punctuation and multi-byte characters. In "foo,barbaz" the part after the
            // comma moves down when the line overflows inside it.
            if (!IsAsciiLetter(start[length - step])) {
                breakPoint = length;
                hasBreak = true;
            }
        }
        bool ellipsis = false;
        if (overflow) {
            if ((m_style & TextStyle::WordBreak) && hasBreak && breakPoint < length) {
                length = breakPoint;
                while (!boundaries.empty() && boundaries.back() > length)
                    boundaries.pop_back();
            }
            // Two characters make way for the dots, or one when it is the only one: of six kept
            // characters, four remain. Going by the boundaries never cuts a multi-byte character
            // in half.
            if ((m_style & TextStyle::EndEllipsis) && !boundaries.empty()) {
                const size_t drop = boundaries.size() > 1 ? 2 : 1;
                boundaries.resize(boundaries.size() - drop);
                length = boundaries.empty() ? 0 : boundaries.back();
                ellipsis = true;
            }
        }
        const int width = TextWidth(start, length);
        if (m_drawing && length > 0) {
            int x = m_x;
            // Single-line text was already aligned by DrawRichText, which moved the rectangle;
            // shifting it here would do so twice.
            if (!(m_style & TextStyle::SingleLine)) {
                if (m_style & TextStyle::Center)
                    x += (m_rect.GetWidth() - width) / 2;
                else if (m_style & TextStyle::Right)
                    x += m_rect.GetWidth() - width;
            }
            // Fonts of different heights share the line's bottom: in a line of 30, a font line of
            // 16 starts 14 below the top.
            DrawRun(x, m_lineTop + m_lineHeight - FontLine(), start, length);
            if (ellipsis)
                DrawRun(x + width, m_lineTop, "...", 3);
        }
        m_position += length;
        m_x += width;
        if (ellipsis)
            m_x = std::max<int>(m_x, m_rect.right);
        m_widest = std::max(m_widest, std::min<int>(m_x, m_rect.right));
        if (ellipsis) {
            // The rest of the line is given up for the ellipsis.
            while (m_text[m_position] != '\0' && m_text[m_position] != '\n')
                m_position += text::CharLength(m_text + m_position);
        }
        return overflow;
    }

    // Lays out one character; false when it does not fit on this line.
    bool Character(char character)
    {
        const int width = TextWidth(&character, 1);
        if (m_x + width > m_rect.right && m_x > m_rect.left && !(m_style & TextStyle::SingleLine))
            return false;
        if (m_drawing)
            DrawRun(m_x, m_lineTop + m_lineHeight - FontLine(), &character, 1);
        m_x += width;
        m_widest = std::max(m_widest, std::min<int>(m_x, m_rect.right));
        return true;
    }

    HDC m_dc;
    IDrawResourcesUI* m_manager;
    CUIRect m_rect;
    // Points into the string given to the constructor, which has to outlive the object.
    const char* m_text;
    uint32_t m_baseColor;
    CUIRect* m_links;
    CUIString* m_arguments;
    int m_capacity;
    UINT m_style;
    CUIString m_hover;
    // m_measuring holds for the whole object (the caller asked for the size only); m_drawing
    // switches with the pass, and in a measuring object stays false.
    bool m_measuring;
    bool m_drawing = false;
    HGDIOBJ m_previousFont = nullptr;

    size_t m_position = 0;
    int m_x = 0;
    int m_y = 0;
    int m_lineTop = 0;
    int m_lineHeight = 0;
    int m_widest = 0;
    int m_lowestImage = 0;
    int m_lastLineBottom = 0;
    std::vector<UIFontInfo*> m_fonts;
    std::vector<uint32_t> m_colors;
    std::vector<int> m_spacings;
    bool m_raw = false;
    bool m_selected = false;
    bool m_inLink = false;
    int m_linkIndex = 0;
    int m_lineLinks = 0;
    POINT m_linkStart {};
};

} // namespace

void DrawRichText(HDC surface, IDrawResourcesUI* manager, CUIRect& rect, const char* text, uint32_t color, CUIRect* links,
                  CUIString* linkArguments, int& linkCount, UINT style)
{
    // linkCount comes in as the size of both arrays and goes out as the number of slots filled, so
    // it has to be set again before each call. Without both arrays no links are reported.
    const int capacity = (links && linkArguments) ? std::max(0, linkCount) : 0;
    if (!text || !*text || !manager || !surface || rect.GetWidth() <= 0 || rect.GetHeight() <= 0) {
        linkCount = 0;
        return;
    }
    const bool measuring = (style & TextStyle::CalcRect) != 0;
    // The caller's rectangle bounds the drawing, before alignment moves it: text larger than its
    // control never spills out of it.
    UIClip clip;
    if (!measuring)
        UIClip::ClipToRect(clip, surface, rect);
    CUIString expanded(text);
    manager->ExpandTextTokens(expanded);

    // The inner call carries CalcRect, so it measures and does not recurse further. It gets the
    // original text because it expands the tokens itself.
    if (!measuring && (style & (TextStyle::Center | TextStyle::Right | TextStyle::VCenter | TextStyle::Bottom))) {
        CUIRect measured = kMeasureArea;
        int none = 0;
        DrawRichText(surface, manager, measured, text, color, nullptr, nullptr, none, style | TextStyle::CalcRect);
        const int width = measured.GetWidth(), height = measured.GetHeight();
        // Only a single line is moved sideways as a whole; otherwise the runs are shifted in
        // TextRun. A 50 wide text centred in 0 to 200 gets 75 to 125. The caller's own rectangle
        // changes.
        if (style & TextStyle::SingleLine) {
            if (style & TextStyle::Center) {
                rect.left = rect.left + rect.GetWidth() / 2 - width / 2;
                rect.right = rect.left + width;
            }
            if (style & TextStyle::Right)
                rect.left = rect.right - width;
        }
        if (style & TextStyle::VCenter) {
            rect.top = rect.top + rect.GetHeight() / 2 - height / 2;
            rect.bottom = rect.top + height;
        }
        if (style & TextStyle::Bottom)
            rect.top = rect.bottom - height;
    }

    // The link under the pointer, from the previous drawing's rectangles.
    CUIString hover;
    const POINT mouse = manager->GetMousePos();
    // The slots are read before this drawing writes any, so all of them must hold earlier or empty
    // rectangles on entry.
    for (int i = 0; i < capacity; ++i) {
        const CUIRect& r = links[i];
        if (mouse.x >= r.left && mouse.x < r.right && mouse.y >= r.top && mouse.y < r.bottom) {
            hover = linkArguments[i];
            break;
        }
    }

    RichTextLayout layout(surface, manager, rect, expanded, color, links, linkArguments, capacity, style, hover);
    layout.Run();
    linkCount = layout.LinkCount();
    if (measuring) {
        rect.bottom = layout.Bottom();
        // The right edge can shrink to fit the text but never grows; left and top stay as given.
        rect.right = std::min<int>(rect.right, layout.Widest());
    }
}

} // namespace SkinUI

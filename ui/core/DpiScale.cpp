/*
 * Converts lengths between 96-dpi skin units and a monitor's pixels through one rounding helper,
 * with the density as numerator for scaling and as divisor for the way back.
 */
#include "DpiScale.h"

#include <algorithm>

namespace SkinUI {

namespace {

// value × numerator ÷ denominator, rounded to the nearest integer with halves away from zero, in
// 64 bits so that no skin length overflows on the way.
int32_t MulDivRounded(int32_t value, int numerator, int denominator)
{
    const int64_t product = int64_t(value) * numerator;
    const int64_t half = denominator / 2;
    // Division truncates towards zero, so a negative product is rounded as its positive twin: at
    // 144, 5 gives (720 + 48) / 96 = 8 and -5 gives -8, not -7.
    const int64_t rounded = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int32_t>(std::clamp<int64_t>(rounded, INT32_MIN, INT32_MAX));
}

} // namespace

// The lower bound also keeps the divisor in Unscale above zero.
DpiScale::DpiScale(int dpi) : m_dpi(std::clamp(dpi, kMinDpi, kMaxDpi)) {}

int DpiScale::Percent() const { return MulDivRounded(100, m_dpi, kBaseDpi); }

int32_t DpiScale::Scale(int32_t length) const
{
    return IsIdentity() ? length : MulDivRounded(length, m_dpi, kBaseDpi);
}

CUIRect DpiScale::Scale(const CUIRect& rect) const
{
    // Edges round separately, so a width of 1 between edges 1 and 2 stays 1 at 144 (edges 2 and
    // 3), though Scale(1) is 2.
    return CUIRect(Scale(rect.left), Scale(rect.top), Scale(rect.right), Scale(rect.bottom));
}

CUISize DpiScale::Scale(CUISize size) const { return CUISize(Scale(size.cx), Scale(size.cy)); }

UIPoint DpiScale::Scale(UIPoint point) const { return UIPoint { Scale(point.x), Scale(point.y) }; }

int32_t DpiScale::Unscale(int32_t pixels) const
{
    return IsIdentity() ? pixels : MulDivRounded(pixels, kBaseDpi, m_dpi);
}

CUISize DpiScale::Unscale(CUISize size) const { return CUISize(Unscale(size.cx), Unscale(size.cy)); }

UIPoint DpiScale::Unscale(UIPoint point) const { return UIPoint { Unscale(point.x), Unscale(point.y) }; }

} // namespace SkinUI

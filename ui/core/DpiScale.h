#pragma once
// The scale of one window's monitor: skin lengths are given at 96 dots per inch and every length
// the window uses is scaled from them when the window is placed, laid out or painted. Controls keep
// the skin's values; the manager holds the scale and hands it to whoever turns a skin length into
// pixels, so a window moved to a monitor of another density rescales without losing anything.

#include "ui/core/CUIRect.h"
#include "ui/core/CUISize.h"
#include "ui/core/UIRecords.h"

#include <cstdint>

namespace SkinUI {

class DpiScale {
public:
    // The density skin lengths are given at; at this density every length stays as it is.
    static constexpr int kBaseDpi = 96;
    // Densities outside these bounds are taken for the nearest bound (a broken monitor report must
    // not make a window of a million pixels or of none).
    static constexpr int kMinDpi = 48;
    static constexpr int kMaxDpi = 960;

    DpiScale() = default;
    explicit DpiScale(int dpi);

    int Dpi() const { return m_dpi; }
    bool IsIdentity() const { return m_dpi == kBaseDpi; }
    // The percentage of the base density, rounded to the nearest whole number (150 at 144).
    int Percent() const;

    // A length in pixels at this density, rounded to the nearest pixel with halves away from
    // zero, so that a negative length scales to the negative of its positive twin.
    int32_t Scale(int32_t length) const;
    // Each edge (or side width) scaled on its own, as padding, insets and borders are.
    CUIRect Scale(const CUIRect& rect) const;
    CUISize Scale(CUISize size) const;
    UIPoint Scale(UIPoint point) const;
    // A scaled length taken back to the base density (the inverse of Scale up to rounding), for a
    // length the window measured in pixels that must be kept as a skin length.
    int32_t Unscale(int32_t pixels) const;
    CUISize Unscale(CUISize size) const;
    UIPoint Unscale(UIPoint point) const;
    // A limit such as the largest size: kept as it is when it is the "no limit" value.
    int32_t ScaleLimit(int32_t length, int32_t noLimit) const { return length == noLimit ? length : Scale(length); }

    bool operator==(const DpiScale& other) const { return m_dpi == other.m_dpi; }
    bool operator!=(const DpiScale& other) const { return m_dpi != other.m_dpi; }

private:
    int m_dpi = kBaseDpi;
};

} // namespace SkinUI

#include "install/ProgressBarScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

TEST(ProgressBarScale, a_run_that_fits_passes_every_report_on_unchanged)
{
    ProgressBarScale scale;
    EXPECT_EQ(scale.Begin(450), 450);
    EXPECT_FALSE(scale.Scaled());
    for (int32_t units : { 200, 0, 100 })
        EXPECT_EQ(scale.Advance(units), units);
}

// Three units per byte of a product of 682 MiB and more overflow the bar's signed 32 bits: the
// run is halved as often as needed, and the reports, summed, reach the scaled total exactly.
TEST(ProgressBarScale, a_run_beyond_32_bits_is_scaled_and_still_ends_at_its_total)
{
    struct Case {
        uint64_t total;
        int shift;
    };
    const Case cases[] = {
        { uint64_t(INT32_MAX), 0 },
        { uint64_t(INT32_MAX) + 1, 1 },
        { 3ull * 800 * 1048576, 1 },
        { 3ull * 0xFFFFFFFFull, 3 },
    };
    for (const Case& c : cases) {
        ProgressBarScale scale;
        ASSERT_EQ(ProgressBarScale::ShiftFor(c.total), c.shift) << c.total;
        const int32_t barTotal = scale.Begin(c.total);
        ASSERT_EQ(barTotal, int32_t(c.total >> c.shift));
        // Decoding's passes of 2 MiB of units and unpacking's odd file sizes, to the whole total.
        uint64_t left = c.total;
        int64_t sum = 0;
        for (int32_t step = 2097152; left > 0; step = step == 2097152 ? 777 : 2097152) {
            const int32_t units = int32_t(std::min<uint64_t>(uint64_t(step), left));
            const int32_t due = scale.Advance(units);
            EXPECT_GE(due, 0);
            sum += due;
            left -= uint64_t(units);
        }
        EXPECT_EQ(sum, barTotal) << c.total;
    }
}

#include "install/ProgressBarSink.h"

#include "tests/util/RecordingProgressBar.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST(ProgressBarSink, a_run_that_fits_passes_every_report_on_unchanged)
{
    testutil::RecordingProgressBar bar;
    ProgressBarSink sink(&bar);
    sink.Begin(450);
    sink.Advance(200);
    sink.Advance(0);
    sink.Advance(100);
    EXPECT_EQ(bar.totals, (std::vector<int32_t> { 450 }));
    EXPECT_EQ(bar.advances, (std::vector<int32_t> { 200, 0, 100 }));
}

// Three units per byte of a product of 682 MiB and more overflow the bar's signed 32 bits: the
// run is halved as often as needed, and the reports, summed, reach the scaled total exactly.
TEST(ProgressBarSink, a_run_beyond_32_bits_is_scaled_and_still_ends_at_its_total)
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
        testutil::RecordingProgressBar bar;
        ProgressBarSink sink(&bar);
        sink.Begin(c.total);
        ASSERT_EQ(ProgressBarSink::ScaleFor(c.total), c.shift) << c.total;
        ASSERT_EQ(bar.totals, (std::vector<int32_t> { int32_t(c.total >> c.shift) }));
        // Decoding's passes of 2 MiB of units and unpacking's odd file sizes, to the whole total.
        uint64_t left = c.total;
        for (int32_t step = 2097152; left > 0; step = step == 2097152 ? 777 : 2097152) {
            const int32_t units = int32_t(std::min<uint64_t>(uint64_t(step), left));
            sink.Advance(units);
            left -= uint64_t(units);
        }
        EXPECT_EQ(uint64_t(bar.Sum()), c.total >> c.shift) << c.total;
        for (int32_t units : bar.advances)
            EXPECT_GT(units, 0) << "a scaled run reports only whole units";
    }
}

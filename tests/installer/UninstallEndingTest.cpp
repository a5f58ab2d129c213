// The uninstaller window's decisions without a window: which percentage it shows and when it is
// told, and what its message box says and does once a removal has returned.
#include "installer/UninstallEnding.h"
#include "installer/UninstallProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using installer::EndingOf;
using installer::UninstallEnding;
using installer::UninstallProgress;

// The name is spelled as GBK bytes, two for each character, so the literal does not depend on the
// encoding this source is saved in.
const std::string kProduct = "\xCA\xD5\xD2\xF8\xCF\xB5\xCD\xB3"; // 收银系统

// Product and client share one name, so the client-running sentence below names it twice. The
// folder ends in a backslash, and the no-record sentence quotes it with that backslash.
UninstallTarget Target()
{
    UninstallTarget target;
    target.productFolder = "C:\\Shop\\" + kProduct + "\\";
    target.record.product = kProduct;
    target.record.client = kProduct;
    return target;
}

TEST(UninstallProgress, tells_each_change_of_the_whole_percentage_and_stops_at_100)
{
    struct Case {
        const char* what;
        int32_t total;
        std::vector<int32_t> units;
        std::vector<int32_t> told; // the percentage after each report, -1 where it did not change
    };
    // Percentages are rounded down from the running sum. With 1000 files the sums 9, 10, 15 and 20
    // give 0, 1, 1 and 2 %, so only the second and fourth reports count as changes. With 3 files,
    // 2 gives 66, 7 is held at 100, and the next report changes nothing. A report of -4 must not
    // lower the sum: the 1 after it still gives 10 % of 10. A total of zero or less stays at 0 %.
    const Case cases[] = {
        { "one file a quarter", 4, { 1, 1, 1, 1 }, { 25, 50, 75, 100 } },
        { "many files: every hundredth changes it", 1000, { 9, 1, 5, 5 }, { -1, 1, -1, 2 } },
        { "more than announced", 3, { 2, 5, 1 }, { 66, 100, -1 } },
        { "nothing or less than nothing", 10, { 0, -4, 1 }, { -1, -1, 10 } },
        { "a run of no files", 0, { 1, 1 }, { -1, -1 } },
        { "a negative total", -5, { 1 }, { -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UninstallProgress progress(c.total);
        EXPECT_EQ(progress.Percentage(), 0);
        // Holds the last percentage told, so a report marked -1 must leave the earlier value
        // standing.
        int32_t shown = 0;
        for (size_t i = 0; i < c.units.size(); ++i) {
            const bool changed = progress.Advance(c.units[i]);
            EXPECT_EQ(changed, c.told[i] >= 0) << "report " << i;
            if (changed)
                shown = c.told[i];
            EXPECT_EQ(progress.Percentage(), shown) << "report " << i;
        }
    }
}

TEST(UninstallEnding, refusals_go_back_to_the_confirmation_the_rest_end_with_their_exit_code)
{
    struct Case {
        UninstallOutcome outcome;
        bool backToConfirmation;
        int exitCode;
    };
    // A refusal carries an exit code too, although the window stays open: the three running
    // outcomes share 3, and busy has 7.
    const Case cases[] = {
        { UninstallOutcome::Removed, false, 0 },
        { UninstallOutcome::RemovedWithLeftovers, false, 5 },
        { UninstallOutcome::ServerRunning, true, 3 },
        { UninstallOutcome::ClientRunning, true, 3 },
        { UninstallOutcome::BothRunning, true, 3 },
        { UninstallOutcome::Busy, true, 7 },
        { UninstallOutcome::NoRecord, false, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        UninstallResult result;
        result.outcome = c.outcome;
        result.message = "the removal's own words";
        const UninstallEnding ending = EndingOf(result, Target());
        EXPECT_EQ(ending.text, "the removal's own words"); // the removal's message always wins
        EXPECT_EQ(ending.backToConfirmation, c.backToConfirmation);
        EXPECT_EQ(ending.exitCode, c.exitCode);
    }
}

TEST(UninstallEnding, a_result_without_its_message_still_says_what_happened)
{
    struct Case {
        UninstallOutcome outcome;
        std::string text;
    };
    const std::string leftover = "C:\\Shop\\" + kProduct + "\\jars\\a.jar";
    // In the no-record text the literal is split before "C:" because a hex escape takes every hex
    // digit after it, and C would be read as part of \xBD.
    const Case cases[] = {
        // 收银系统已卸载
        { UninstallOutcome::Removed, kProduct + "\xD2\xD1\xD0\xB6\xD4\xD8" },
        // 收银系统已卸载，但以下文件无法删除：<path>
        { UninstallOutcome::RemovedWithLeftovers,
          kProduct + "\xD2\xD1\xD0\xB6\xD4\xD8\xA3\xAC\xB5\xAB\xD2\xD4\xCF\xC2\xCE\xC4\xBC\xFE"
                     "\xCE\xDE\xB7\xA8\xC9\xBE\xB3\xFD\xA3\xBA" + leftover },
        // 收银系统正在运行，请关闭收银系统后安装 (the installer's refusal, shared)
        { UninstallOutcome::ClientRunning,
          kProduct + "\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xAC\xC7\xEB\xB9\xD8\xB1\xD5" + kProduct +
              "\xBA\xF3\xB0\xB2\xD7\xB0" },
        // 找不到C:\Shop\收银系统\的安装记录，无法卸载
        { UninstallOutcome::NoRecord, "\xD5\xD2\xB2\xBB\xB5\xBD" "C:\\Shop\\" + kProduct +
                                          "\\\xB5\xC4\xB0\xB2\xD7\xB0\xBC\xC7\xC2\xBC\xA3\xAC"
                                          "\xCE\xDE\xB7\xA8\xD0\xB6\xD4\xD8" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        UninstallResult result;
        result.outcome = c.outcome;
        // Set for every outcome, so the exact comparison also proves that only the leftovers
        // sentence names the path.
        result.leftover = leftover;
        EXPECT_EQ(EndingOf(result, Target()).text, c.text);
    }
}

} // namespace

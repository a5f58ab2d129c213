#include "installer/FolderChoice.h"
#include "installer/ProgressPercentage.h"

#include "install/InstallFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using installer::ChooseTypedFolder;
using installer::ProgressPercentage;

// D:\ and one double-byte GBK character whose trail byte is 0x5C, the byte of a backslash.
const std::string kTrailBackslash = "D:\\\xB0\x5C";

TEST(FolderChoice, typed_folder_is_kept_taken_or_given_a_backslash)
{
    struct Case {
        const char* typed;
        const char* expected;
    };
    const std::string current = "C:\\Old\\";
    const Case cases[] = {
        { "", "C:\\Old\\" },              // empty: the folder stays
        { "D:\\Apps\\", "D:\\Apps\\" },   // ends with a backslash: taken as it is
        { "D:\\Apps", "D:\\Apps\\" },     // gets a backslash
        { "D", "C:\\Old\\" },             // a single character is refused
        { "D:x", "C:\\Old\\" },           // ":" before the last character is refused
        { "D:", "D:\\" },                 // the colon is the last character: D:\ .
        // Relative folders would land where the installer was started and be stored as typed.
        { "\\", "C:\\Old\\" },
        { "Apps", "C:\\Old\\" },
        { ".\\rel", "C:\\Old\\" },
        { "..\\rel", "C:\\Old\\" },
        { "\\\\server\\share", "C:\\Old\\" },
        // Taken in the form the platform uses: no "..", no trailing dot, backslashes.
        { "D:\\x\\..\\y", "D:\\y\\" },
        { "D:/Shop./", "D:\\Shop\\" },
        { "D:\\a|b", "C:\\Old\\" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseTypedFolder(c.typed, current), c.expected) << '"' << c.typed << '"';
}

TEST(FolderChoice, a_trail_byte_is_never_taken_for_a_backslash)
{
    // 0xB0 0x5C is one GBK character; the text does not end with a backslash and gets one.
    EXPECT_EQ(ChooseTypedFolder(kTrailBackslash, "C:\\"), kTrailBackslash + "\\");
    EXPECT_EQ(ApplyFolderRule(kTrailBackslash), kTrailBackslash + "\\");
    // A single double-byte character is a single character: refused, as "D" is.
    EXPECT_EQ(ChooseTypedFolder("\xB0\xB2", "C:\\"), "C:\\");
}

TEST(ProgressFigures, percentage_of_a_run)
{
    struct Case {
        int32_t done, step, expected;
    };
    const Case cases[] = {
        { 333, 100, 33 }, { 666, 100, 66 }, { 999, 100, 99 }, // a total of 1000 in three reports
        { 1000, 100, 100 },
        { 0, 0, 0 },        // no run begun: no division
        { 5, 0, 0 },        // a total below 10
        // 64-bit product: 700 MB of units times ten does not wrap.
        { 2'100'000'000, 210'000'000, 100 },
        { 2'000'000'000, 214'748'364, 93 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercentage(c.done, c.step), c.expected) << c.done << " / " << c.step;
}

} // namespace

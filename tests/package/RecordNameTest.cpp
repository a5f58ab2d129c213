/*
 * Checks two decisions made from a packed record's name alone: whether it stays inside the product
 * folder and whether it belongs to a server file. Names are byte strings in which a GBK character
 * may contain the backslash byte, so accepted and refused examples are set side by side to mark
 * the borders.
 */
#include "package/RecordName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using package::IsSafeRecordName;
using package::IsServerFileName;

TEST(RecordName, names_inside_the_product_folder_are_safe)
{
    // An empty name passes, but any other needs its leading slash. Dots are refused only as a
    // whole component, so "/a..b" stays allowed.
    for (const std::string& name : std::vector<std::string> { "", "/a", "/a/b.txt", "/jre7/bin/javaw.exe", "/.hidden", "/a..b", "/a/", "/a//b",
                                    "/\xB1\xED\x5C\xC1\xCB", // a GBK character with trail byte 0x5C, then another
                                    "/x.y.z" })
        EXPECT_TRUE(IsSafeRecordName(name)) << name;
}

TEST(RecordName, names_that_could_leave_the_product_folder_are_refused)
{
    // Windows drops trailing dots and spaces, which is why "/.. " and "/..." count as well. The
    // last name is given its length of 9 so that the zero byte and the ".." parts behind it remain
    // in the string.
    for (const std::string& name : std::vector<std::string> { "/..", "/../x", "/a/../../x", "/a/..", "/a\\..\\..\\x", "/..\\x", "/.", "/...",
                                    "/. .", "/.. ", "/C:/Windows", "/C:", "/a:stream", "C:/x", "\\x", "\\\\server\\share",
                                    "//server/share", "/\\x", "x", "evil/x", "..", std::string("/a\0/../..", 9) })
        EXPECT_FALSE(IsSafeRecordName(name)) << name;
}

TEST(RecordName, device_names_are_refused_in_any_component)
{
    // Case, an extension and trailing dots or spaces do not stop Windows from seeing a device.
    for (const std::string& name : std::vector<std::string> { "/COM1", "/nul", "/aux.txt", "/a/CON", "/Lpt9.log", "/prn.",
                                    "/nul .txt", "/conin$", "/CONOUT$.x", "/a/com0/b" })
        EXPECT_FALSE(IsSafeRecordName(name)) << name;
    // Near misses: a device name must be the complete part before the first dot, with exactly one
    // digit after COM or LPT.
    for (const std::string& name : std::vector<std::string> { "/console", "/COM10", "/comx", "/nul_", "/a.nul", "/LPT",
                                    "/auxiliary.txt" })
        EXPECT_TRUE(IsSafeRecordName(name)) << name;
}

TEST(RecordName, server_files_are_found_by_either_marker_case_sensitively)
{
    EXPECT_TRUE(IsServerFileName("/jars/RkServer_1.2.jar"));
    EXPECT_TRUE(IsServerFileName("/\xC7\xAE\xCF\xE4\xB7\xFE\xCE\xF1\xC6\xF7.exe")); // "钱箱服务器.exe"
    EXPECT_FALSE(IsServerFileName("/jars/rkserver_1.2.jar"));
    EXPECT_FALSE(IsServerFileName("/\xB7\xFE\xCE\xF1\xC6\xF7")); // "服务器" without the dot
    EXPECT_FALSE(IsServerFileName("/client.exe"));
}

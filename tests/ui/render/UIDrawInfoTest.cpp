/*
 * Checks how an image string is split into drawing attributes and loading options. Each test
 * passes text through Parse, which puts it into a fresh UIDrawInfo and has ParseImageAttributes
 * fill that and an ImageLoadOptions. The string is either a bare image name or a row of
 * key='value' pairs, and malformed input is not reported as an error: the parser skips it or
 * stops, and the fields not reached keep their defaults. The last test checks that Clear brings
 * those defaults back.
 */
#include "ui/render/UIDrawInfo.h"

#include <gtest/gtest.h>

using namespace SkinUI;

namespace {

// The parser writes to two places: what is needed to draw goes to info, what is needed to load the
// picture goes to load.
struct Parsed {
    UIDrawInfo info;
    ImageLoadOptions load;
};

Parsed Parse(const char* text)
{
    Parsed p;
    p.info.imageString = text;
    ParseImageAttributes(p.info, p.load);
    return p;
}

} // namespace

TEST(UIDrawInfo, bare_names_name_the_image_whole)
{
    // Without a quoted value the whole string is the name, blanks included. Even a=b counts as a
    // name, since no apostrophe follows its equals sign.
    for (const char* name : { "button.png", "my button.png", "\xB0\xB4\xC5\xA5.png" /* 按钮.png */, "a=b" })
        EXPECT_EQ(Parse(name).info.imageName, name) << name;
}

TEST(UIDrawInfo, every_key_sets_its_field)
{
    // The twelve rectangle numbers all differ, so a mixed-up side or rectangle shows.
    const Parsed p = Parse("file='green.bmp' dest='1,2,3,4' source='5,6,7,8' corner='9,10,11,12' mask='#FFFF00FF' "
                           "fade='128' hole='true' xtiled='true' ytiled='true' hsl='true'");
    EXPECT_EQ(p.info.imageName, "green.bmp");
    EXPECT_EQ(p.info.dest, CUIRect(1, 2, 3, 4));
    EXPECT_EQ(p.info.source, CUIRect(5, 6, 7, 8));
    EXPECT_EQ(p.info.corner, CUIRect(9, 10, 11, 12));
    EXPECT_EQ(p.load.mask, 0xFFFF00FFu);
    EXPECT_EQ(p.info.fade, 128);
    EXPECT_TRUE(p.info.hole);
    EXPECT_TRUE(p.info.xtiled);
    EXPECT_TRUE(p.info.ytiled);
    EXPECT_TRUE(p.load.hsl);
    EXPECT_TRUE(p.load.resourceType.IsEmpty());
}

TEST(UIDrawInfo, separator_rules)
{
    const struct {
        const char* text;
        const char* name;
        bool xtiled;
        uint8_t fade;
    } cases[] = {
        { "file='a.png'xtiled='true'", "a.png", false, 255 },       // directly after the apostrophe: ignored
        { "file='a.png'   xtiled='true'", "a.png", true, 255 },     // several spaces
        { "file='a.png' ", "a.png", false, 255 },                   // trailing space
        { "  file = 'a.png'  fade = '300'", "a.png", false, 44 },   // spaces around '=', low 8 bits of 300
        { "file='a.png' xtiled='True'", "a.png", false, 255 },      // case-sensitive "true"
        { "file='' xtiled='true'", "file='' xtiled='true'", true, 255 }, // empty value ignored, parsing goes on
        { "file='a.png' fade=5", "a.png", false, 255 },             // no apostrophe: stop
        { "file='a.png", "file='a.png", false, 255 },               // unterminated value: stop
        { "unknown='x' file='b.png'", "b.png", false, 255 },
        { "file='\xB1\x27.png' fade='1'", "\xB1\x27.png", false, 1 }, // a trail byte 0x27 is no apostrophe
    };
    // Rows without a usable fade expect 255, the default, and a row whose file value is unusable
    // expects the whole string as its name.
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_EQ(p.info.imageName, c.name) << c.text;
        EXPECT_EQ(p.info.xtiled, c.xtiled) << c.text;
        EXPECT_EQ(p.info.fade, c.fade) << c.text;
    }
}

TEST(UIDrawInfo, resource_images_take_their_type)
{
    const Parsed p = Parse("res='101' restype='PNG' mask='ff00ff00'");
    // The resource number lands in the same field as a file name; a resource type is what tells
    // the two apart.
    EXPECT_EQ(p.info.imageName, "101");
    EXPECT_EQ(p.load.resourceType, "PNG");
    // The mask is read with or without a leading # and in either letter case.
    EXPECT_EQ(p.load.mask, 0xFF00FF00u);
    // A type without a resource number is not used.
    EXPECT_TRUE(Parse("file='a.png' restype='PNG'").load.resourceType.IsEmpty());
}

TEST(UIDrawInfo, short_rectangles_leave_the_rest_zero)
{
    EXPECT_EQ(Parse("dest='10,20'").info.dest, CUIRect(10, 20, 0, 0));
    EXPECT_EQ(Parse("corner='5'").info.corner, CUIRect(5, 0, 0, 0));
    // Semicolons separate the numbers as well as commas do.
    EXPECT_EQ(Parse("source='1;2;3;4'").info.source, CUIRect(1, 2, 3, 4));
}

TEST(UIDrawInfo, clear_resets_everything)
{
    Parsed p = Parse("file='a.png' dest='1,2,3,4' fade='9' hole='true'");
    // Set by hand so that Clear has a true flag to reset, whatever Parse left in it.
    p.info.parsed = true;
    p.info.Clear();
    EXPECT_TRUE(p.info.imageString.IsEmpty());
    EXPECT_TRUE(p.info.imageName.IsEmpty());
    EXPECT_FALSE(p.info.parsed);
    EXPECT_EQ(p.info.dest, CUIRect());
    // The cleared fade is 255, the same value as for a string that names none, not 0.
    EXPECT_EQ(p.info.fade, 255);
    EXPECT_FALSE(p.info.hole);
}

// Image loading under Wine: the four sources in order, decoding to premultiplied 32-bit bitmaps,
// the mask rule and the alpha flag. Pixels are read back from the bitmaps themselves.
#include "ui/render/ImageLoader.h"

#include "common/FileSystem.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "ui/manager/CUIManager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace SkinUI;

namespace {

// Frees through ReleaseImage at the end of the scope, also when an ASSERT leaves the test early.
// unique_ptr skips the deleter for null, so a failed load can be held the same way.
struct ImageDeleter {
    void operator()(UIImageInfo* image) const { ReleaseImage(image); }
};
using Image = std::unique_ptr<UIImageInfo, ImageDeleter>;

// Rows follow each other without padding, four bytes a pixel: in an image 3 wide, pixel (2, 1)
// starts at byte (1 * 3 + 2) * 4 = 20. Nothing checks x and y, so they must lie inside the image.
std::array<uint8_t, 4> Pixel(const UIImageInfo& image, int x, int y)
{
    const uint8_t* p = image.pixels + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return { p[0], p[1], p[2], p[3] }; // blue, green, red, alpha
}

class ImageLoaderTest : public ::testing::Test {
protected:
    // The manager is set up through static calls, not through an object of the fixture, so module,
    // folder and archive are set anew before each test; otherwise a zip installed by one test
    // could still answer in the next.
    void SetUp() override
    {
        m_zip = testutil::ReadBytes(std::string(POS_GENERATED_DATA) + "/skin.zip");
        ASSERT_FALSE(m_zip.empty());
        CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
        CUIManager::SetResourcePath(m_folder.Ansi().c_str());
        CUIManager::SetResourceZipFile("", true); // no archive unless a test installs one
    }

    // The bytes belong to the fixture, which outlives the test body, so the buffer stays valid for
    // each load made there.
    void UseSkinZip() { CUIManager::SetResourceZipBuffer(m_zip.data(), m_zip.size()); }

    // The slashes of the configured folder become backslashes too, not only those in name.
    std::string DataFile(const char* name) const
    {
        std::string path = std::string(POS_TEST_DATA) + "/" + name;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }

    testutil::ScratchFolder m_folder;
    std::vector<uint8_t> m_zip;
};

} // namespace

TEST_F(ImageLoaderTest, zip_entries_are_found_in_any_letter_case)
{
    UseSkinZip();
    for (const char* name : { "close.png", "CLOSE.PNG", "Close.Png" }) {
        Image image(LoadImageFile(name, nullptr, 0));
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 2);
        EXPECT_TRUE(image->alpha);
    }
    Image bmp(LoadImageFile("progress\\GRAY.bmp", nullptr, 0));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->width, 3);
    EXPECT_EQ(bmp->height, 2);
    EXPECT_FALSE(bmp->alpha);
    // Rows are top-down: the BMP's first row on screen comes first.
    EXPECT_EQ(Pixel(*bmp, 0, 0), (std::array<uint8_t, 4> { 50, 100, 200, 255 }));
    EXPECT_EQ(Pixel(*bmp, 2, 1), (std::array<uint8_t, 4> { 255, 255, 255, 255 }));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(*bmp, x, y)[3], 255);

    Image jpeg(LoadImageFile("back.png", nullptr, 0)); // a JPEG picture under a .png name
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->width, 8);
    EXPECT_EQ(jpeg->height, 4);
    EXPECT_FALSE(jpeg->alpha);
    // JPEG is lossy, so the colour is only near its source: blue 0xCC, green 0x66 and red 0x33,
    // each within 6.
    const auto colour = Pixel(*jpeg, 3, 2);
    EXPECT_NEAR(colour[0], 0xCC, 6);
    EXPECT_NEAR(colour[1], 0x66, 6);
    EXPECT_NEAR(colour[2], 0x33, 6);
}

TEST_F(ImageLoaderTest, pixels_are_premultiplied_and_the_mask_clears_its_colour)
{
    UseSkinZip();
    Image plain(LoadImageFile("close.png", nullptr, 0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Pixel(*plain, 0, 0), (std::array<uint8_t, 4> { 0, 0, 128, 128 })); // red 255 at alpha 128
    EXPECT_EQ(Pixel(*plain, 1, 0), (std::array<uint8_t, 4> { 0, 255, 0, 255 }));
    // Magenta survives here because the mask argument is 0; the second half of the test passes
    // magenta as the mask and loses it.
    EXPECT_EQ(Pixel(*plain, 0, 1), (std::array<uint8_t, 4> { 255, 0, 255, 255 }));
    EXPECT_EQ(Pixel(*plain, 1, 1), (std::array<uint8_t, 4> { 0, 0, 0, 0 }));

    Image opaque(LoadImageFile("opaque.png", nullptr, 0));
    ASSERT_NE(opaque, nullptr);
    EXPECT_FALSE(opaque->alpha);
    // The mask reads as 0xAARRGGBB, so this one is opaque magenta. It clears pixel (1, 0) to four
    // zero bytes, and that turns the alpha flag on for a picture that is opaque without a mask.
    Image masked(LoadImageFile("opaque.png", nullptr, 0xFFFF00FF));
    ASSERT_NE(masked, nullptr);
    EXPECT_TRUE(masked->alpha);
    EXPECT_EQ(Pixel(*masked, 0, 0), (std::array<uint8_t, 4> { 30, 20, 10, 255 }));
    EXPECT_EQ(Pixel(*masked, 1, 0), (std::array<uint8_t, 4> { 0, 0, 0, 0 }));
}

TEST_F(ImageLoaderTest, a_plain_path_is_the_last_source)
{
    UseSkinZip();
    Image image(LoadImageFile(DataFile("gray.bmp").c_str(), nullptr, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(LoadImageFile("missing.png", nullptr, 0), nullptr);
}

TEST_F(ImageLoaderTest, empty_entries_and_files_give_none)
{
    UseSkinZip();
    EXPECT_EQ(LoadImageFile("empty.png", nullptr, 0), nullptr);
    EXPECT_EQ(LoadImageFile(DataFile("empty.png").c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(LoadImageFile("", nullptr, 0), nullptr);
    // Bytes that are no image.
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("junk.png"), testutil::Bytes("not a picture")));
    // Ansi() is joined to the name with no separator between, so it has to end in one; otherwise
    // null would only mean that no such file exists.
    EXPECT_EQ(LoadImageFile((m_folder.Ansi() + "junk.png").c_str(), nullptr, 0), nullptr);
}

TEST_F(ImageLoaderTest, without_a_zip_the_resource_folder_is_used)
{
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("button.png"), testutil::ReadBytes(DataFile("alpha.png"))));
    Image image(LoadImageFile("button.png", nullptr, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->alpha);
}

TEST_F(ImageLoaderTest, program_resources_come_first_with_a_type)
{
    // With a type given, "7" is looked up among the resources of the running test program, the
    // module that SetUp passed in. "8" gives null.
    Image image(LoadImageFile("7", "PNG", 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(LoadImageFile("8", "PNG", 0), nullptr);
}

TEST_F(ImageLoaderTest, argb_bitmaps_are_bottom_up_with_addressable_pixels)
{
    uint8_t* pixels = nullptr;
    HBITMAP bitmap = CreateArgbBitmap(nullptr, 5, 3, &pixels);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(pixels, nullptr);
    DIBSECTION section {};
    // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns the
    // smaller size of BITMAP and leaves the header fields read below at zero.
    ASSERT_EQ(::GetObjectA(bitmap, sizeof section, &section), int(sizeof section));
    EXPECT_EQ(section.dsBmih.biBitCount, 32);
    EXPECT_EQ(section.dsBmih.biHeight, 3); // positive: bottom-up
    pixels[5 * 3 * 4 - 1] = 0x7F;         // the whole memory is ours
    ::DeleteObject(bitmap);
}

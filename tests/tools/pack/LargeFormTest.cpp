// When the writer takes the large form of a package: only where it may (the stub reads it) and
// only where the product needs it, so that every other installer keeps the plain form.
#include "tools/pack/PackageAssembler.h"

#include "common/NativeFiles.h"
#include "package/InstallerCheck.h"
#include "package/PackageFile.h"
#include "package/PackageLayout.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::vector<uint8_t> SmallChunk()
{
    pack::RecordStreamBuilder stream;
    stream.AddDirectory("");
    stream.AddFile("/a.txt", reinterpret_cast<const uint8_t*>("text"), 4);
    stream.End();
    return testutil::MakeChunk(stream.Bytes());
}

} // namespace

// The locator's total only sizes the progress run, so a small package stands for a large product.
TEST(LargeForm, the_writer_takes_it_only_when_allowed_and_needed)
{
    struct Case {
        pack::LargeForm form;
        uint64_t total;
        bool written;
        bool large;
        bool sound; // what the installer's check says
    };
    const uint64_t plainMax = package::kMaxPlainUnpacked;
    const Case cases[] = {
        { pack::LargeForm::Never, plainMax, true, false, true },
        // Written as given, the way an older stub would read it: outside its progress run.
        { pack::LargeForm::Never, plainMax + 1, true, false, false },
        { pack::LargeForm::WhenNeeded, plainMax, true, false, true },
        { pack::LargeForm::WhenNeeded, plainMax + 1, true, true, true },
        { pack::LargeForm::WhenNeeded, package::kMaxLargeUnpacked, true, true, true },
        { pack::LargeForm::WhenNeeded, package::kMaxLargeUnpacked + 1, false, false, false },
        { pack::LargeForm::Always, 9, true, true, true },
    };
    for (const Case& c : cases) {
        testutil::ScratchFolder scratch;
        pack::PackageParts parts = testutil::SimpleParts({ SmallChunk() });
        parts.totalUnpacked = c.total;
        parts.large = c.form;
        const std::string path = scratch.NativeChild("setup.exe");
        std::string error;
        bool written = false;
        {
            files::ScopedFile file = files::OpenNative(path, "wb");
            ASSERT_TRUE(file);
            written = pack::WritePackage(file.get(), parts, error);
        }
        ASSERT_EQ(written, c.written) << c.total << ": " << error;
        if (!written) {
            EXPECT_NE(error.find("more than an installer holds"), std::string::npos) << error;
            continue;
        }
        const std::string ansi = scratch.Ansi() + "setup.exe";
        const std::unique_ptr<package::PackageFile> opened = package::PackageFile::Open(ansi.c_str());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->Locator().Large(), c.large) << c.total;
        if (c.large) {
            EXPECT_EQ(uint64_t(opened->Locator().TotalUnpacked()), c.total);
        }
        // The check that the installer and --verify share, sums included.
        const package::InstallerVerdict verdict = package::CheckInstaller(ansi.c_str());
        EXPECT_EQ(verdict.sound, c.sound) << c.total << ": " << verdict.summary;
    }
}

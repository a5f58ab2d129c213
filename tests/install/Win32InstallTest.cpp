// The install job on the real Windows services under Wine: running processes, the volume's free
// space, the package writer's output, shortcuts read back through IShellLinkA, the uninstall entry
// read back from the registry and the installed programs actually started.
#include "common/FolderTree.h"
#include "common/TextEncoding.h"
#include "install/InstallFolder.h"
#include "install/InstallJob.h"
#include "install/Messages.h"
#include "install/win32/Win32InstallPlatform.h"
#include "package/PackageReader.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/PackageWriter.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The real platform, except that the message box and the process exit are only recorded.
class InterceptingPlatform : public Win32InstallPlatform {
public:
    using Win32InstallPlatform::Win32InstallPlatform;
    virtual ~InterceptingPlatform() = default;
    // A real message box would wait for a click and hang the test. The caption is dropped; the
    // texts are kept in the order shown.
    void ShowMessage(const char* text, const char*) override { messages.push_back(text); }
    // Unlike a real exit this returns, so the install job runs on to its end and its outcome can
    // be checked.
    void EndProcess(int code) override { exitCodes.push_back(code); }
    std::vector<std::string> messages;
    std::vector<int> exitCodes;
};

// The literals here are UTF-8, while the installer's names and the ANSI calls use GBK. Text that
// cannot be converted fails the test but still returns, so the caller goes on.
std::string Gbk(const std::string& utf8)
{
    std::string gbk;
    EXPECT_TRUE(text::Utf8ToGbk(utf8, gbk)) << utf8;
    return gbk;
}

// Fills one or two %s places. A format with a single place ignores the second argument, which is
// why b may be left out. A result longer than 1023 bytes is cut off.
std::string Format(const char* format, const std::string& a, const std::string& b = "")
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
    return buffer;
}

// Polls up to 200 times with a pause of 50 ms, so it gives up after about 10 seconds plus the time
// the condition itself takes. The first check comes before any pause, so a condition that already
// holds costs nothing.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A stand-in program started for a test and ended with it.
class RunningProgram {
public:
    RunningProgram(const std::string& exe, const std::string& arguments)
    {
        // The quotes keep a path with spaces together: no application name is passed below, so
        // Windows takes the program from the first part of this command line.
        std::string command = "\"" + exe + "\" " + arguments;
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        m_started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &m_process) != FALSE;
    }
    ~RunningProgram() { Stop(); }
    bool Started() const { return m_started; }
    // May be called more than once. A test stops the program early, and the destructor then finds
    // m_started false and does not touch the closed handles. TerminateProcess only starts the
    // ending, so the wait of up to 5 seconds has to come before the handles are closed.
    void Stop()
    {
        if (!m_started)
            return;
        ::TerminateProcess(m_process.hProcess, 0);
        ::WaitForSingleObject(m_process.hProcess, 5000);
        ::CloseHandle(m_process.hProcess);
        ::CloseHandle(m_process.hThread);
        m_started = false;
    }

private:
    PROCESS_INFORMATION m_process {};
    bool m_started = false;
};

// Asks the real platform for its list of modules per process, so waiting on this shows that the
// list has caught up with a start or an end. The comparison is by bytes and minds upper and lower
// case.
bool SomeModuleContains(const std::string& fragment)
{
    for (const auto& modules : Win32InstallPlatform().ProcessModuleNames()) {
        for (const std::string& name : modules) {
            if (name.find(fragment) != std::string::npos)
                return true;
        }
    }
    return false;
}

struct Shortcut {
    // Stays false when the link could not be opened; the texts are then empty and say nothing
    // about the shortcut.
    bool loaded = false;
    std::string target;
    std::string workingDirectory;
    std::string description;
};

// Reads a .lnk file back through the shell's own COM object. COM must be initialised on the
// calling thread, which SetUp does.
Shortcut ReadShortcut(const std::string& path)
{
    Shortcut shortcut;
    IShellLinkA* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&link))))
        return shortcut;
    IPersistFile* file = nullptr;
    // IPersistFile::Load takes a wide path, so the ANSI path is converted with the system code
    // page first.
    wchar_t wide[MAX_PATH] = {};
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    // If the interface is refused, Load is skipped and file stays null, which is why its release
    // below is conditional while link is released in any case.
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(wide, STGM_READ))) {
        char buffer[MAX_PATH] = {};
        // The raw path is the target as the link stores it, without expanding environment
        // variables. The buffer serves all three queries, so each text is copied out before the
        // next call.
        link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
        shortcut.target = buffer;
        link->GetWorkingDirectory(buffer, MAX_PATH);
        shortcut.workingDirectory = buffer;
        link->GetDescription(buffer, MAX_PATH);
        shortcut.description = buffer;
        shortcut.loaded = true;
    }
    if (file)
        file->Release();
    link->Release();
    return shortcut;
}

// The uninstall entry is read in the 32-bit view, where the installer writes it.
std::string RegistryText(const std::string& key, const char* name, REGSAM view = KEY_WOW64_32KEY)
{
    HKEY handle = nullptr;
    // A missing key and a missing or non-text value give different answers, so a test can demand
    // that the key itself is absent from a view.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
        return "(no key)";
    char buffer[2048] = {};
    // One byte less than the zeroed buffer is offered, because a registry string may be stored
    // without its closing zero; the last byte then still ends the text.
    DWORD size = sizeof buffer - 1, type = 0;
    const LONG result = ::RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(handle);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return "(no value)";
    return std::string(buffer);
}

// Returns 0xDEADBEEF when the key or the value is missing or the value is not a DWORD, so a failed
// read does not pass for an expected 0 or 1.
DWORD RegistryNumber(const std::string& key, const char* name)
{
    DWORD value = 0xDEADBEEF, size = sizeof value, type = 0;
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &handle) != ERROR_SUCCESS)
        return value;
    const LONG result = ::RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(handle);
    // The type is checked as well as the result, since four bytes of another type would also fit
    // into value.
    return (result == ERROR_SUCCESS && type == REG_DWORD) ? value : 0xDEADBEEF;
}

// The bytes of every file below the folder, as the Programs list would count them.
uint64_t FolderBytes(const std::string& ansiFolder)
{
    std::vector<files::TreeEntry> entries;
    EXPECT_TRUE(files::ListTree(ansiFolder.c_str(), entries)) << ansiFolder;
    uint64_t total = 0;
    for (const files::TreeEntry& entry : entries)
        total += entry.size;
    return total;
}

// Whole KiB, rounded up, as the entry's EstimatedSize holds them.
DWORD Kibibytes(uint64_t bytes) { return static_cast<DWORD>((bytes + 1023) / 1024); }

// Also true for a folder, which the secondary-point test relies on when it looks for jars.
bool FileExists(const std::string& ansiPath) { return ::GetFileAttributesA(ansiPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

// One product per test, so that tests running side by side share no desktop shortcut or registry key.
class Win32InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Adds a number from 0 to 99999 worked out from the test's name, giving each test its own
        // product name, and with it its own links and registry key.
        m_productUtf8 = "收银系统" + std::to_string(std::hash<std::string> {}(test) % 100000);
        m_product = Gbk(m_productUtf8);
        // The server's name is the product's name with a suffix, so a search for the product name
        // alone would also hit the server's files.
        m_server = m_product + Gbk("服务器");
        m_installFolder = m_folder.Ansi() + "Apps\\";
    }

    // Clears what an installation leaves outside the scratch folder: shortcuts and the registry
    // entry. The links go before the start-menu folder, because RemoveDirectoryA takes only an
    // empty one. Results are ignored, as some tests install nothing or make only part of these.
    void TearDown() override
    {
        Win32InstallPlatform platform;
        const std::string desktop = platform.FolderPath(SpecialFolder::Desktop);
        const std::string startMenu = platform.FolderPath(SpecialFolder::CommonPrograms) + "\\" + m_product;
        for (const std::string& link : { desktop + "\\" + m_product + ".lnk", desktop + "\\" + m_server + ".lnk",
                                         startMenu + "\\" + m_product + ".lnk", startMenu + "\\" + m_server + ".lnk" })
            ::DeleteFileA(link.c_str());
        ::RemoveDirectoryA(startMenu.c_str());
        ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, UninstallKey().c_str(), KEY_WOW64_32KEY, 0);
        ::CoUninitialize();
    }

    std::string UninstallKey() const { return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + m_product; }

    // A product whose client and server programs are stand-ins that log their start.
    void WriteInstaller(int32_t flags = 3)
    {
        const std::string source = m_folder.NativeChild("src");
        ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "src/jars"));
        ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "src/数据"));
        // One program is copied under both names. The log lines carry the file name, which is how
        // the client's start is told from the server's.
        std::string standIn;
        ASSERT_TRUE(testutil::ReadFile(POS_STAND_IN, standIn));
        ASSERT_TRUE(testutil::WriteFile(source + "\\" + m_productUtf8 + ".exe", standIn));
        ASSERT_TRUE(testutil::WriteFile(source + "\\" + m_productUtf8 + "服务器.exe", standIn));
        // At a secondary point this jar is expected to be left out along with the server program,
        // while the jars folder itself is still made.
        ASSERT_TRUE(testutil::WriteFile(source + "\\jars\\RkServer_1.0.jar", testutil::NoisyBytes(100000, 4)));
        ASSERT_TRUE(testutil::WriteFile(source + "\\数据\\账单.txt", "今日营业额"));
        // This is the product's own uninstaller and a different file from Uninstaller.exe, which
        // the installer adds beside it.
        ASSERT_TRUE(testutil::WriteFile(source + "\\Uninstall.exe", "uninstaller"));
        // Zero bytes are enough for a stub, since no test starts the finished setup.exe; they only
        // read the package from it.
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("stub.exe"), std::vector<uint8_t>(4096, 0)));

        pack::WriterOptions options;
        options.productFolder = source;
        options.stubPath = m_folder.NativeChild("stub.exe");
        options.outputPath = m_folder.NativeChild("setup.exe");
        options.postInstallFlags = flags;
        // A low compression level keeps packing quick; the tests look at the unpacked files, not
        // at the package's size.
        options.lzma.level = 1;
        // The pointers into m_productUtf8 stay valid because it is a member that is not changed
        // after SetUp. The table needs at least kInfoTextCount entries, as the loop below walks
        // through that many.
        const char* texts[] = { "收银台安装", m_productUtf8.c_str(), "", m_productUtf8.c_str(), "某某科技",
                                "http://licence/", "2.0" };
        const std::string serverUtf8 = m_productUtf8 + "服务器";
        // Index 2 takes the server's name, which is joined together at run time; the other texts
        // come from the table.
        for (int i = 0; i < package::kInfoTextCount; ++i)
            options.texts[i] = i == 2 ? serverUtf8 : texts[i];
        pack::WriterReport report;
        std::string error;
        ASSERT_TRUE(pack::WriteInstaller(options, report, error)) << error;
        ReadPackageInfo(m_info, PackagePath().c_str());
        // The texts went in as UTF-8 and must come back as GBK, which is what the ANSI paths and
        // registry names below are built from.
        ASSERT_EQ(m_info.productName, m_product);
        // The job reads these choices from the same struct as the package's texts. A test may
        // change them after this call, as the secondary-point test does with mainPoint.
        m_info.installFolder = m_installFolder;
        m_info.mainPoint = true;
        m_info.installing = true;
    }

    std::string PackagePath() const { return m_folder.Ansi() + "setup.exe"; }
    std::string ProductFolder() const { return m_installFolder + m_product + "\\"; }

    InstallOutcome Run(InterceptingPlatform& platform)
    {
        // The job clears this flag when it ends, whether it installed or refused, so it is set
        // again before each attempt. What the job prints is captured and thrown away.
        m_info.installing = true;
        ::testing::internal::CaptureStdout();
        const InstallOutcome outcome = RunInstallJob(m_info, platform);
        ::testing::internal::GetCapturedStdout();
        return outcome;
    }

    // The result of the read is ignored: until a program has written its line there may be no log,
    // and the tests poll this until there is.
    std::string StartedLog()
    {
        std::string log;
        testutil::ReadFile(m_folder.NativeChild("Apps\\" + m_productUtf8 + "\\started.log"), log);
        return log;
    }

    testutil::ScratchFolder m_folder;
    // m_productUtf8 goes into the paths for the test helpers; the other three are GBK for the ANSI
    // calls. Mixing them up would name different files.
    std::string m_productUtf8, m_product, m_server, m_installFolder;
    PackageInfo m_info;
};

} // namespace

TEST_F(Win32InstallTest, running_client_and_server_are_refused_until_they_end)
{
    WriteInstaller();
    // The client runs from some other folder named like the product; the server is a process of
    // any name that has loaded the Java launcher from the product's runtime folder.
    const std::string elsewhere = m_folder.Ansi() + "Old\\" + m_product + "\\";
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "Old/" + m_productUtf8 + "/jre7/bin"));
    const std::string client = elsewhere + m_product + ".exe";
    const std::string javaw = elsewhere + "jre7\\bin\\javaw.exe";
    // The host's own name gives nothing away. Only the javaw.exe that it loads from the product's
    // jre7 folder marks it as the server.
    const std::string host = m_folder.Ansi() + "host.exe";
    for (const std::string& copy : { client, javaw, host })
        ASSERT_TRUE(::CopyFileA(POS_STAND_IN, copy.c_str(), FALSE)) << copy;

    InterceptingPlatform platform(PackagePath());
    RunningProgram runningClient(client, "wait");
    ASSERT_TRUE(runningClient.Started());
    // A started process may not be in the module list yet. Without this wait the job could miss
    // the client and install.
    ASSERT_TRUE(WaitFor([&] { return SomeModuleContains(m_product + "\\" + m_product + ".exe"); }));
    EXPECT_EQ(Run(platform), InstallOutcome::ClientRunning);
    EXPECT_FALSE(m_info.installing);

    // The client is still running here, so this attempt must report both programs and not just the
    // one found first.
    RunningProgram runningServer(host, "load \"" + javaw + "\"");
    ASSERT_TRUE(runningServer.Started());
    ASSERT_TRUE(WaitFor([&] { return SomeModuleContains(m_product + "\\jre7\\bin\\javaw.exe"); }));
    EXPECT_EQ(Run(platform), InstallOutcome::BothRunning);

    runningClient.Stop();
    // Waits until the ended client has left the list as well, or the next attempt might still
    // report both.
    ASSERT_TRUE(WaitFor([&] { return !SomeModuleContains(m_product + "\\" + m_product + ".exe"); }));
    EXPECT_EQ(Run(platform), InstallOutcome::ServerRunning);

    runningServer.Stop();
    ASSERT_TRUE(WaitFor([&] { return !SomeModuleContains(m_product + "\\jre7\\bin\\javaw.exe"); }));
    EXPECT_EQ(Run(platform), InstallOutcome::Installed);

    // One message for each refusal, in the order of the attempts: client, both, server. The
    // server's text takes the product name once, the other two take it twice.
    EXPECT_EQ(platform.messages, (std::vector<std::string> {
                                     Format(messages::kMsgClientRunning, m_product, m_product),
                                     Format(messages::kMsgBothRunning, m_product, m_product),
                                     Format(messages::kMsgServerRunning, m_product),
                                 }));
    // Four attempts but a single exit code: a refusal does not end the process, only the finished
    // installation does.
    EXPECT_EQ(platform.exitCodes, std::vector<int> { 0 });
}

TEST_F(Win32InstallTest, real_free_space_query_reports_the_volume)
{
    // Starts at 0, so a larger value shows that the query filled it in.
    uint64_t freeBytes = 0;
    EXPECT_TRUE(Win32InstallPlatform().FreeBytes("C:\\", freeBytes));
    EXPECT_GT(freeBytes, 0u);
    EXPECT_FALSE(Win32InstallPlatform().FreeBytes("Q:\\", freeBytes)); // no such drive
}

TEST_F(Win32InstallTest, main_point_installs_registers_and_starts_both_programs)
{
    WriteInstaller(3);
    InterceptingPlatform platform(PackagePath());
    ASSERT_EQ(Run(platform), InstallOutcome::Installed);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(platform.exitCodes, std::vector<int> { 0 });
    EXPECT_FALSE(m_info.installing);

    // Both stand-ins log their start, by their GBK file names (the server first, but they run side
    // by side).
    const std::string clientLine = m_product + ".exe\n";
    const std::string serverLine = m_server + ".exe\n";
    // Waits for the length of both lines together, because the programs may log in either order
    // and a check after the first line would be too early.
    ASSERT_TRUE(WaitFor([&] { return StartedLog().size() >= clientLine.size() + serverLine.size(); })) << StartedLog();
    // The log is deleted right after these checks. It has to go before the trees are compared,
    // where it would be one more extra file, and before the folder's bytes are held against the
    // entry.
    const std::string log = StartedLog();
    // The client's line is not part of the server's line, because the server's suffix stands
    // between the product name and ".exe". Each search therefore proves its own program's start.
    EXPECT_NE(log.find(clientLine), std::string::npos) << log;
    EXPECT_NE(log.find(serverLine), std::string::npos) << log;
    ::DeleteFileA((ProductFolder() + "started.log").c_str());
    // The product's tree, and beside it what the installer adds: its record and our uninstaller.
    EXPECT_EQ(testutil::CompareTrees(m_folder.NativeChild("src"), m_folder.NativeChild("Apps\\" + m_productUtf8)),
              (std::vector<std::string> { "only in right: /Uninstaller.exe", "only in right: /install-record.txt" }));

    const std::string key = UninstallKey();
    // The quiet command runs the added Uninstaller.exe, with the path in quotes because /S
    // follows. UninstallString below names the product's own Uninstall.exe instead.
    EXPECT_EQ(RegistryText(key, "QuietUninstallString"), "\"" + ProductFolder() + "Uninstaller.exe\" /S");
    EXPECT_EQ(RegistryText(key, "DisplayName"), m_product);
    // The server's program gives the icon at a main point. At a secondary point, where there is no
    // server program, it is the client's.
    EXPECT_EQ(RegistryText(key, "DisplayIcon"), ProductFolder() + m_server + ".exe");
    EXPECT_EQ(RegistryText(key, "DisplayVersion"), "2.0"); // the package's own version text
    EXPECT_EQ(RegistryText(key, "Publisher"), Gbk("某某科技"));
    EXPECT_EQ(RegistryText(key, "UninstallString"), ProductFolder() + "Uninstall.exe");
    // The folder chosen for the installation, not the product folder inside it. A later run reads
    // this back as its default, so the product's name must not be part of it.
    EXPECT_EQ(RegistryText(key, "InstallLocation"), m_installFolder);
    // The job runs inside the test program here, so the source is the test program's own path and
    // not setup.exe.
    EXPECT_EQ(RegistryText(key, "Source"), Win32InstallPlatform().OwnExecutablePath());
    EXPECT_EQ(RegistryText(key, "URLInfoAbout"), "http://licence/");
    EXPECT_EQ(RegistryText(key, "InstallDate").size(), 8u);
    EXPECT_EQ(RegistryText(key, "InstallDate"), Win32InstallPlatform().Today());
    EXPECT_EQ(RegistryNumber(key, "NoModify"), 1u);
    EXPECT_EQ(RegistryNumber(key, "NoRepair"), 1u);
    // The tree: two stand-in programs, a 100000-byte jar and a few small files.
    const DWORD kib = RegistryNumber(key, "EstimatedSize");
    // Counted again from the disk, so the entry must include the record and the added uninstaller.
    // The rounding goes up: 1024 bytes give 1 KiB, 1025 bytes give 2.
    EXPECT_EQ(kib, Kibibytes(FolderBytes(ProductFolder())));
    // The division gives 97, so at least 98 KiB are required. This guards against both sides of
    // the comparison above being equally wrong, for instance 0.
    EXPECT_GT(kib, 100000u / 1024);
    // Nothing lands in the 64-bit view, where the earlier 32-bit installers' entries are not.
    EXPECT_EQ(RegistryText(key, "DisplayName", KEY_WOW64_64KEY), "(no key)");
    // Reads the same value through the platform's own function, so that writer and reader are
    // shown to agree on the registry view.
    EXPECT_EQ(Win32InstallPlatform().ReadInstallLocation(key.c_str()), m_installFolder);

    Win32InstallPlatform real;
    const std::string desktop = real.FolderPath(SpecialFolder::Desktop);
    const std::string startMenu = real.FolderPath(SpecialFolder::CommonPrograms) + "\\" + m_product;
    // Each pair joins a link with the program it must start. Desktop and start menu hold the same
    // two links, and their targets differ only in the program's name.
    for (const auto& [link, program] : { std::pair { desktop + "\\" + m_product + ".lnk", m_product },
                                         std::pair { desktop + "\\" + m_server + ".lnk", m_server },
                                         std::pair { startMenu + "\\" + m_product + ".lnk", m_product },
                                         std::pair { startMenu + "\\" + m_server + ".lnk", m_server } }) {
        const Shortcut shortcut = ReadShortcut(link);
        ASSERT_TRUE(shortcut.loaded) << link;
        EXPECT_EQ(shortcut.target, ProductFolder() + program + ".exe") << link;
        EXPECT_EQ(shortcut.workingDirectory, ProductFolder()) << link;
        EXPECT_EQ(shortcut.description, Gbk("某某科技")) << link;
    }
}

TEST_F(Win32InstallTest, secondary_point_leaves_the_server_out_with_no_shortcut_to_it)
{
    WriteInstaller(3);
    // Has to come after WriteInstaller, which sets mainPoint to true.
    m_info.mainPoint = false;
    InterceptingPlatform platform(PackagePath());
    m_info.installing = true;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(RunInstallJob(m_info, platform), InstallOutcome::Installed);
    ::testing::internal::GetCapturedStdout();

    ASSERT_TRUE(WaitFor([&] { return !StartedLog().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a server start would have logged by now
    // Compares the whole log, not just a part, so a line from the server would fail the test
    // wherever it stood.
    EXPECT_EQ(StartedLog(), m_product + ".exe\n");
    EXPECT_FALSE(FileExists(ProductFolder() + m_server + ".exe"));
    EXPECT_FALSE(FileExists(ProductFolder() + "jars\\RkServer_1.0.jar"));
    // Only the server's jar is left out; the folder it would have been in is still made.
    EXPECT_TRUE(FileExists(ProductFolder() + "jars"));

    Win32InstallPlatform real;
    EXPECT_FALSE(FileExists(real.FolderPath(SpecialFolder::Desktop) + "\\" + m_server + ".lnk"));
    const std::string startMenu = real.FolderPath(SpecialFolder::CommonPrograms) + "\\" + m_product + "\\";
    EXPECT_FALSE(FileExists(startMenu + m_server + ".lnk"));
    // The client's link must be there, which shows that the start menu was written and only the
    // server's link was left out.
    EXPECT_EQ(ReadShortcut(startMenu + m_product + ".lnk").target, ProductFolder() + m_product + ".exe");
    EXPECT_EQ(RegistryText(UninstallKey(), "DisplayIcon"), ProductFolder() + m_product + ".exe");
}

TEST_F(Win32InstallTest, failures_show_their_message_and_the_next_attempt_works)
{
    WriteInstaller(0);
    // There is no file at this path, and a package that cannot be read is reported as Damaged. The
    // target folder is not in question yet.
    InterceptingPlatform damaged(m_folder.Ansi() + "missing.exe");
    EXPECT_EQ(Run(damaged), InstallOutcome::Damaged);
    EXPECT_FALSE(m_info.installing);

    // A file where the product folder belongs: the target cannot be written.
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "Apps"));
    // The file bears exactly the name that the product folder needs, so the folder cannot be made
    // in its place.
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("Apps\\" + m_productUtf8), "in the way"));
    InterceptingPlatform platform(PackagePath());
    EXPECT_EQ(Run(platform), InstallOutcome::Failed);
    EXPECT_FALSE(m_info.installing);

    // Also shows that the failed attempt left the file alone: deleting it would fail if it had
    // been replaced by a folder or removed.
    ASSERT_TRUE(::DeleteFileA((m_installFolder + m_product).c_str()));
    EXPECT_EQ(Run(platform), InstallOutcome::Installed);
    EXPECT_EQ(damaged.messages, std::vector<std::string> { messages::kMsgDamaged });
    EXPECT_EQ(platform.messages, std::vector<std::string> { messages::kMsgInstallFailed });
    // The failed and the successful attempt share this platform, yet there is one exit code: a
    // failure shows its message and does not end the process.
    EXPECT_EQ(platform.exitCodes, std::vector<int> { 0 });
}

#ifdef POS_STAND_IN_32
TEST_F(Win32InstallTest, running_32_bit_client_and_server_are_seen_by_the_64_bit_installer)
{
    WriteInstaller();
    const std::string elsewhere = m_folder.Ansi() + "Old32\\" + m_product + "\\";
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "Old32/" + m_productUtf8 + "/jre7/bin"));
    const std::string client = elsewhere + m_product + ".exe";
    const std::string javaw = elsewhere + "jre7\\bin\\javaw.exe";
    const std::string host = m_folder.Ansi() + "host32.exe";
    for (const std::string& copy : { client, javaw, host })
        ASSERT_TRUE(::CopyFileA(POS_STAND_IN_32, copy.c_str(), FALSE)) << copy;

    InterceptingPlatform platform(PackagePath());
    RunningProgram runningClient(client, "wait");
    ASSERT_TRUE(runningClient.Started());
    // Checked separately for client and host, so a failure tells whether a 32-bit program's own
    // module or one that it loaded later is missing from the list.
    ASSERT_TRUE(WaitFor([&] { return SomeModuleContains(m_product + "\\" + m_product + ".exe"); }))
        << "the 32-bit client's module is not listed";
    RunningProgram runningServer(host, "load \"" + javaw + "\"");
    ASSERT_TRUE(runningServer.Started());
    ASSERT_TRUE(WaitFor([&] { return SomeModuleContains(m_product + "\\jre7\\bin\\javaw.exe"); }))
        << "the module a 32-bit process loaded is not listed";
    EXPECT_EQ(Run(platform), InstallOutcome::BothRunning);
    EXPECT_EQ(platform.messages, std::vector<std::string> { Format(messages::kMsgBothRunning, m_product, m_product) });
}
#endif

TEST_F(Win32InstallTest, reinstall_finds_the_earlier_folder_and_keeps_one_entry)
{
    WriteInstaller(0);
    InterceptingPlatform platform(PackagePath());
    ASSERT_EQ(Run(platform), InstallOutcome::Installed);
    // Changes an installed file, so that the check further down can tell a file written anew from
    // one left as it was.
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("Apps\\" + m_productUtf8 + "\\Uninstall.exe"), "changed"));
    // A file the product made itself is carried over, and the entry's size counts it.
    ASSERT_TRUE(testutil::MakeFolders(m_folder.NativeChild("Apps\\" + m_productUtf8), "data"));
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("Apps\\" + m_productUtf8 + "\\data\\shop.db"),
                                    std::string(300000, 's')));

    // The next run offers the earlier folder, read from the 32-bit view, and writes over it.
    PackageInfo again;
    // A fresh struct takes nothing over from the first run; the folder has to come from the
    // registry entry. Run works on m_info, so the job is called directly below.
    ReadPackageInfo(again, PackagePath().c_str());
    again.installFolder = DefaultInstallFolder(again, platform);
    EXPECT_EQ(again.installFolder, m_installFolder);
    again.mainPoint = true;
    again.installing = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunInstallJob(again, platform), InstallOutcome::Installed);
    ::testing::internal::GetCapturedStdout();
    std::string content;
    ASSERT_TRUE(testutil::ReadFile(m_folder.NativeChild("Apps\\" + m_productUtf8 + "\\Uninstall.exe"), content));
    // The package's content is back: a file the package brings wins over the changed one in the
    // installed folder.
    EXPECT_EQ(content, "uninstaller");
    ASSERT_TRUE(testutil::ReadFile(m_folder.NativeChild("Apps\\" + m_productUtf8 + "\\data\\shop.db"), content));
    EXPECT_EQ(content.size(), 300000u);
    const DWORD kib = RegistryNumber(UninstallKey(), "EstimatedSize");
    EXPECT_EQ(kib, Kibibytes(FolderBytes(ProductFolder())));
    // The division gives 292, so at least 293 KiB are required. Without the carried-over shop.db
    // the size could fall short of that, as the package's jar holds only 100000 bytes.
    EXPECT_GT(kib, 300000u / 1024);

    // One key, in the 32-bit view only.
    HKEY uninstall = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                              KEY_READ | KEY_WOW64_32KEY, &uninstall),
              ERROR_SUCCESS);
    // Counts the keys with exactly this product's name, going through all entries because other
    // programs' keys stand beside it.
    int entries = 0;
    // Room for 255 characters and the closing zero, which is the longest name a registry key can
    // have.
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Set anew on each round, because the call replaces it with the length of the name just
        // read; a short name would otherwise leave too little room for a longer one.
        DWORD length = sizeof name;
        if (::RegEnumKeyExA(uninstall, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // The comparison counts as 0 or 1, and std::string compares the text and not the address
        // of the buffer.
        entries += m_product == name;
    }
    ::RegCloseKey(uninstall);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(RegistryText(UninstallKey(), "InstallLocation", KEY_WOW64_64KEY), "(no key)");
}

// The uninstaller window on a real native window with the real skin (this test program carries
// the installer's resources, the skin archive among them). The removal is a stand-in that
// reports progress and returns a result, so nothing is removed; its message boxes are real and
// are read and dismissed from another thread.
#include "installer/CUninstallWindowWnd.h"
#include "installer/UninstallerTexts.h"
#include "install/UninstallMessages.h"
#include "tests/ui/harness/MessagePump.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TestSurface.h"
#include "ui/controls/CControlUI.h"
#include "ui/controls/CProgressUI.h"
#include "ui/manager/CUIManager.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using SkinUI::CControlUI;
using SkinUI::CUIManager;
using testutil::Colour;
using testutil::TestSurface;
namespace names = uninstallertexts;

const std::string kProduct = "\xCA\xD5\xD2\xF8\xCF\xB5\xCD\xB3"; // 收银系统

UninstallResult Result(UninstallOutcome outcome, std::string message = {})
{
    UninstallResult result;
    result.outcome = outcome;
    result.message = std::move(message);
    return result;
}

// A manual-reset event that the test opens and the stand-in removal waits for. Opened at the
// latest when it goes, so a failed test never leaves the worker waiting.
class Gate {
public:
    Gate() : m_event(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate()
    {
        Open();
        ::CloseHandle(m_event);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    void Open() { ::SetEvent(m_event); }
    bool WaitOpen(DWORD milliseconds = 10000) { return ::WaitForSingleObject(m_event, milliseconds) == WAIT_OBJECT_0; }

private:
    HANDLE m_event;
};

// What a message box of the window's thread showed.
struct SeenBox {
    bool found = false;
    std::string caption;
    std::string text;
    HWND owner = nullptr;
};

// Waits on a thread of its own for the next message box of the window's thread, reads it and
// presses its OK button.
class BoxAnswerer {
public:
    explicit BoxAnswerer(DWORD windowThread) : m_thread([this, windowThread] { Answer(windowThread); }) {}
    ~BoxAnswerer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // The box, once it was answered (or not found within ten seconds).
    const SeenBox& Seen()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }

private:
    static BOOL CALLBACK FindBox(HWND window, LPARAM found)
    {
        char className[32] = {};
        ::GetClassNameA(window, className, sizeof className);
        if (std::string(className) == "#32770" && ::IsWindowVisible(window)) {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }
    static BOOL CALLBACK FindText(HWND child, LPARAM text)
    {
        char className[32] = {};
        ::GetClassNameA(child, className, sizeof className);
        char buffer[2048] = {};
        ::GetWindowTextA(child, buffer, sizeof buffer);
        if (std::string(className) == "Static" && buffer[0] != '\0') {
            *reinterpret_cast<std::string*>(text) = buffer;
            return FALSE;
        }
        return TRUE;
    }
    void Answer(DWORD windowThread)
    {
        HWND box = nullptr;
        for (int i = 0; i < 500 && !box; ++i) {
            ::EnumThreadWindows(windowThread, FindBox, reinterpret_cast<LPARAM>(&box));
            if (!box)
                ::Sleep(20);
        }
        if (!box)
            return;
        m_seen.found = true;
        char caption[1024] = {};
        ::GetWindowTextA(box, caption, sizeof caption);
        m_seen.caption = caption;
        ::EnumChildWindows(box, FindText, reinterpret_cast<LPARAM>(&m_seen.text));
        m_seen.owner = ::GetWindow(box, GW_OWNER);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    }

    SeenBox m_seen;
    std::thread m_thread;
};

class UninstallWindow : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_window && ::IsWindow(m_handle))
            ::DestroyWindow(m_handle);
        Pump();
        m_window.reset();
    }

    // A product of four files, so each reported unit is a quarter.
    static UninstallTarget Target()
    {
        UninstallTarget target;
        target.productFolder = "C:\\Shop\\" + kProduct + "\\";
        target.record.product = kProduct;
        target.record.client = kProduct;
        for (const char* path : { "a.exe", "b.dll", "jars\\c.jar", "jars\\d.jar" }) {
            RecordedFile file;
            file.path = path;
            target.record.files.push_back(file);
        }
        return target;
    }

    // Creates the window on the stand-in removal and paints it once, which binds the skin.
    void Open(CUninstallWindowWnd::Removal removal, InstallLog* log = nullptr)
    {
        CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
        m_window = std::make_unique<CUninstallWindowWnd>(Target(), std::move(removal), log);
        m_handle = m_window->Create(nullptr, m_window->Caption().c_str(), 0x12CF0000, 0x100, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
        ASSERT_NE(m_handle, nullptr);
        m_window->Show(true, true);
        ::UpdateWindow(m_handle);
        Pump();
    }

    // Handles every queued message, as the message loop does; true when a quit message was among
    // them.
    bool Pump() { return testutil::PumpMessages(); }

    // Pumps until `done` holds (true) or ten seconds have passed (false).
    bool PumpUntil(const std::function<bool()>& done) { return testutil::PumpUntil(done, 10000, &m_quit); }

    CControlUI* Find(const char* name) { return m_window->GetManager().FindControl(name); }

    std::string TextOf(const char* name)
    {
        CControlUI* control = Find(name);
        return control ? std::string(control->GetText().GetData()) : std::string("<missing>");
    }

    bool Visible(const char* name)
    {
        CControlUI* control = Find(name);
        return control && control->IsVisible();
    }

    void Click(const char* name)
    {
        CControlUI* control = Find(name);
        ASSERT_NE(control, nullptr) << name;
        m_window->GetManager().SendNotification(control, "click");
    }

    // The window's tree painted afresh into a white surface.
    std::unique_ptr<TestSurface> Picture()
    {
        auto surface = std::make_unique<TestSurface>(600, 400);
        m_window->GetManager().GetRoot()->Paint(surface->dc(), SkinUI::CUIRect(0, 0, 600, 400));
        return surface;
    }

    std::unique_ptr<CUninstallWindowWnd> m_window;
    HWND m_handle = nullptr;
    bool m_quit = false;
};

bool IsDark(const Colour& c) { return c[0] < 110 && c[1] < 110 && c[2] < 110; }

TEST_F(UninstallWindow, confirmation_names_the_product_in_the_skin_and_its_own_texts)
{
    Open([](package::ProgressSink&) { return Result(UninstallOutcome::Removed); });
    RECT client {};
    ::GetClientRect(m_handle, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 400);
    char caption[256] = {};
    ::GetWindowTextA(m_handle, caption, sizeof caption);
    EXPECT_EQ(std::string(caption), "\xD0\xB6\xD4\xD8" + kProduct); // 卸载收银系统
    EXPECT_EQ(m_window->Caption(), caption);

    EXPECT_TRUE(Visible(names::kConfirmPanel));
    EXPECT_FALSE(Visible(names::kProgressPanel));
    // 确定要卸载收银系统吗？
    EXPECT_EQ(TextOf(names::kConfirmText), "\xC8\xB7\xB6\xA8\xD2\xAA\xD0\xB6\xD4\xD8" + kProduct + "\xC2\xF0\xA3\xBF");
    EXPECT_EQ(TextOf(names::kUninstall), messages::kUninstallButton);
    EXPECT_EQ(TextOf(names::kCancel), messages::kCancelButton);
    EXPECT_TRUE(Find(names::kClose) != nullptr);

    const auto picture = Picture();
    const Colour banner = picture->At(300, 30); // the skin's red-to-orange banner
    EXPECT_GT(banner[0], 180);
    EXPECT_LT(banner[2], 120);
    int dark = 0; // the question's strokes, black on the white lower part
    for (int y = 255; y < 315; ++y)
        for (int x = 20; x < 580; ++x)
            dark += IsDark(picture->At(x, y));
    EXPECT_GT(dark, 100);
    const Colour uninstall = picture->At(430, 345); // the orange button, left of its white text
    EXPECT_GT(uninstall[0], 200);
    EXPECT_LT(uninstall[2], 100);
    EXPECT_EQ(picture->At(250, 360), (Colour { 0xCC, 0xCC, 0xCC })); // the cancel button's border
    EXPECT_EQ(picture->At(260, 345), testutil::kWhite);
}

TEST_F(UninstallWindow, cancel_close_button_and_escape_end_with_the_cancel_code_and_remove_nothing)
{
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        { "cancel button", [this] { Click(names::kCancel); } },
        { "close button", [this] { Click(names::kClose); } },
        { "escape", [this] { ::PostMessageA(m_handle, WM_KEYDOWN, VK_ESCAPE, 0); } },
        { "close message", [this] { ::PostMessageA(m_handle, WM_CLOSE, 0, 0); } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        bool removed = false;
        Open([&removed](package::ProgressSink&) {
            removed = true;
            return Result(UninstallOutcome::Removed);
        });
        m_quit = false;
        way.close();
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(m_handle); }));
        EXPECT_TRUE(m_quit) << "the message loop ends with the window";
        EXPECT_EQ(m_window->FinishAndExitCode(), kUninstallCancelled);
        EXPECT_FALSE(removed);
        m_window.reset();
    }
}

TEST_F(UninstallWindow, uninstall_shows_the_workers_progress_then_the_result_in_a_box_of_the_window)
{
    Gate halfway, finish;
    std::atomic<DWORD> removalThread { 0 };
    Open([&](package::ProgressSink& progress) {
        removalThread = ::GetCurrentThreadId();
        progress.Advance(1);
        progress.Advance(1);
        halfway.Open();
        finish.WaitOpen();
        progress.Advance(2);
        return Result(UninstallOutcome::Removed); // a clean removal brings no message of its own
    });
    Click(names::kUninstall);
    EXPECT_TRUE(m_window->Removing());
    EXPECT_FALSE(Visible(names::kConfirmPanel));
    EXPECT_TRUE(Visible(names::kProgressPanel));
    EXPECT_EQ(TextOf(names::kProgressTitle), messages::kUninstalling);
    EXPECT_EQ(TextOf(names::kPercentText), "0%");

    ASSERT_TRUE(halfway.WaitOpen());
    EXPECT_TRUE(PumpUntil([&] { return TextOf(names::kPercentText) == "50%"; }));
    EXPECT_NE(removalThread.load(), ::GetCurrentThreadId());
    EXPECT_EQ(static_cast<SkinUI::CProgressUI*>(Find(names::kProgress))->GetValue(), 50);
    const auto picture = Picture();
    const Colour filled = picture->At(40, 343), empty = picture->At(560, 343);
    EXPECT_GT(filled[1], filled[0] + 40) << "green on the done half";
    EXPECT_EQ(empty, (Colour { 0xE3, 0xE3, 0xE3 })) << "the grey track on the rest";

    // Closing is refused while the removal runs.
    ::SendMessageA(m_handle, WM_CLOSE, 0, 0);
    Click(names::kUninstall); // a second click starts nothing
    EXPECT_FALSE(Pump());
    EXPECT_TRUE(::IsWindow(m_handle));

    BoxAnswerer answerer(::GetCurrentThreadId());
    finish.Open();
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(m_handle); }));
    const SeenBox& box = answerer.Seen();
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.caption, m_window->Caption());
    EXPECT_EQ(box.text, kProduct + "\xD2\xD1\xD0\xB6\xD4\xD8"); // 收银系统已卸载
    EXPECT_EQ(box.owner, m_handle);
    EXPECT_TRUE(m_quit);
    EXPECT_EQ(m_window->FinishAndExitCode(), kUninstallRemoved);
}

TEST_F(UninstallWindow, a_refusal_is_shown_and_the_confirmation_offered_again)
{
    testutil::ScratchFolder scratch;
    InstallLog log;
    ASSERT_TRUE(log.Open(scratch.Ansi() + "uninstall.log", [] { return std::string("T"); }));
    int runs = 0;
    Open([&runs](package::ProgressSink&) {
        ++runs;
        if (runs == 1)
            return Result(UninstallOutcome::Busy, "busy, try later");
        UninstallResult leftovers = Result(UninstallOutcome::RemovedWithLeftovers, "removed, one file stays");
        leftovers.leftover = "C:\\held.dll";
        return leftovers;
    }, &log);
    {
        BoxAnswerer answerer(::GetCurrentThreadId());
        Click(names::kUninstall);
        EXPECT_TRUE(PumpUntil([&] { return !m_window->Removing(); }));
        EXPECT_EQ(answerer.Seen().text, "busy, try later");
    }
    EXPECT_TRUE(::IsWindow(m_handle));
    EXPECT_TRUE(Visible(names::kConfirmPanel));
    EXPECT_FALSE(Visible(names::kProgressPanel));
    EXPECT_FALSE(m_quit);

    BoxAnswerer answerer(::GetCurrentThreadId());
    Click(names::kUninstall);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(m_handle); }));
    EXPECT_EQ(answerer.Seen().text, "removed, one file stays");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(m_window->FinishAndExitCode(), kUninstallLeftovers);

    // With /LOG= the administrator reads both attempts and what the user was shown.
    const std::vector<uint8_t> bytes = testutil::ReadBytes(scratch.NativeChild("uninstall.log"));
    const std::string written(bytes.begin(), bytes.end());
    for (const char* line : { "T shown: busy, try later\n", "T result: refused (exit code 7 in silent mode)",
                              "T shown: removed, one file stays\n", "T result: exit code 5\n" })
        EXPECT_NE(written.find(line), std::string::npos) << line << " in:\n" << written;
}

} // namespace

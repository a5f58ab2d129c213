#include "ui/window/WindowTexts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

struct BoxSearch {
    std::string texts; // every child's text, one after another
};

BOOL CALLBACK CollectText(HWND child, LPARAM context)
{
    char text[256] = {};
    ::GetWindowTextA(child, text, sizeof text);
    reinterpret_cast<BoxSearch*>(context)->texts += text;
    reinterpret_cast<BoxSearch*>(context)->texts += '|';
    return TRUE;
}

} // namespace

TEST(SkinFailure, a_skin_without_a_root_shows_the_box_and_ends_with_exit_code_1)
{
    std::string commandLine = std::string("\"") + SKIN_FAILURE_PROBE + "\" " + POS_TEST_DATA "/skin/";
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    ASSERT_TRUE(::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process));
    ::CloseHandle(process.hThread);

    // The box has no owner and the fixed caption; wait for it as long as the probe runs.
    HWND box = nullptr;
    for (int i = 0; i < 400 && box == nullptr; ++i) {
        box = ::FindWindowA("#32770", SkinUI::windowtexts::kCaptionSkinLoadFailed);
        if (box == nullptr && ::WaitForSingleObject(process.hProcess, 25) == WAIT_OBJECT_0)
            break;
    }
    ASSERT_NE(box, nullptr) << "no message box appeared";
    EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr);
    BoxSearch search;
    ::EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&search));
    EXPECT_NE(search.texts.find(SkinUI::windowtexts::kMsgSkinLoadFailed), std::string::npos) << search.texts;

    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 1u);
}

// Where the main dialog takes its resources from, and how it draws its icon
// when minimised. In this process, under Wine's null graphics driver.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/reader_dlg.h"
#include "res/resource.h"
#include "tests/dialog/modal_script.h"
#include "tests/dialog/satellite_copy.h"

namespace {

void End(HWND dialog, int id) { ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The colour in the middle of an icon's picture.
COLORREF MiddleColour(HICON icon) {
    ICONINFO info = {};
    if (!::GetIconInfo(icon, &info)) return CLR_INVALID;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ before = ::SelectObject(dc, info.hbmColor);
    const COLORREF colour = ::GetPixel(dc, ::GetSystemMetrics(SM_CXICON) / 2, ::GetSystemMetrics(SM_CYICON) / 2);
    ::SelectObject(dc, before);
    ::DeleteDC(dc);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return colour;
}

const COLORREF kSatelliteIconColour = RGB(255, 0, 255);  // make_plain_icon.py

const wchar_t kSatelliteCaption[] = L"\x536B\x661F Pelquaro";              // 卫星 Pelquaro
const wchar_t kSatelliteAboutCaption[] = L"\x536B\x661F \x5173\x4E8E";      // 卫星 关于
const wchar_t kSatelliteAboutItem[] = L"\x536B\x661F About(&A)...";         // 卫星 About(&A)...

// A satellite beside the program, as the application's start-up finds it:
// both dialogs and the icon come from it.
TEST(ReaderDialogResourcesTest, SatelliteLibrarySuppliesTheDialogsAndTheIcon) {
    const SatelliteCopy satellite(SATELLITE_DLL);
    ASSERT_TRUE(satellite.placed()) << satellite.path();
    CWinApp* app = AfxGetApp();
    app->CWinApp::InitInstance();
    ASSERT_NE(AfxGetResourceHandle(), ::GetModuleHandleA(nullptr));
    {
        CReaderDlg dialog;
        RunModal(dialog, [&](HWND window) {
            EXPECT_EQ(TextW(window), kSatelliteCaption);
            const auto icon = reinterpret_cast<HICON>(::SendMessageA(window, WM_GETICON, ICON_BIG, 0));
            EXPECT_EQ(MiddleColour(icon), kSatelliteIconColour);
            EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(window, WM_QUERYDRAGICON, 0, 0)), icon);

            HMENU menu = ::GetSystemMenu(window, FALSE);
            wchar_t item[64] = {};
            ::GetMenuStringW(menu, IDM_ABOUT, item, 64, MF_BYCOMMAND);
            EXPECT_STREQ(item, kSatelliteAboutItem);

            std::wstring aboutCaption;
            Later([&] {
                CDialog* about = CDialog::ActiveModal();
                ASSERT_NE(about, &dialog);
                aboutCaption = TextW(about->m_hWnd);
                End(about->m_hWnd, IDOK);
            });
            ::SendMessageA(window, WM_SYSCOMMAND, IDM_ABOUT, 0);  // returns when the box is closed
            EXPECT_EQ(aboutCaption, kSatelliteAboutCaption);
            End(window, IDOK);
        });
    }
    app->ExitInstance();
}

// Resources without string 101: the dialog comes up without an About item
// (and without the separator before it).
TEST(ReaderDialogResourcesTest, MissingAboutStringAddsNoAboutItem) {
    const HINSTANCE before = AfxGetResourceHandle();
    const HMODULE library = ::LoadLibraryExA(WindowsPath(SATELLITE_WITHOUT_STRINGS_DLL).c_str(), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library, nullptr);
    AfxSetResourceHandle(library);
    {
        CReaderDlg dialog;
        RunModal(dialog, [&](HWND window) {
            EXPECT_EQ(TextW(window), kSatelliteCaption);  // the template is that library's
            HMENU menu = ::GetSystemMenu(window, FALSE);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(::GetMenuState(menu, IDM_ABOUT, MF_BYCOMMAND), static_cast<UINT>(-1));
            const int count = ::GetMenuItemCount(menu);
            ASSERT_GT(count, 0);
            EXPECT_EQ(::GetMenuState(menu, count - 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
            End(window, IDOK);
        });
    }
    AfxSetResourceHandle(before);
    ::FreeLibrary(library);
}

// Replaces this program's import of `function` from `library` for the life of
// the object, so that the dialog's calls of it can be watched.
class ImportReplaced {
public:
    ImportReplaced(const char* library, const char* function, void* replacement) {
        const FARPROC original = ::GetProcAddress(::GetModuleHandleA(library), function);
        auto* base = reinterpret_cast<unsigned char*>(::GetModuleHandleA(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name;
             ++module) {
            if (_stricmp(reinterpret_cast<const char*>(base + module->Name), library) != 0) continue;
            for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk); slot->u1.Function;
                 ++slot) {
                if (slot->u1.Function != reinterpret_cast<ULONG_PTR>(original)) continue;
                slot_ = &slot->u1.Function;
                saved_ = *slot_;
                Write(reinterpret_cast<ULONG_PTR>(replacement));
                return;
            }
        }
    }
    ~ImportReplaced() {
        if (slot_) Write(saved_);
    }
    bool replaced() const { return slot_ != nullptr; }

private:
    void Write(ULONG_PTR value) {
        DWORD protection = 0;
        ::VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = value;
        ::VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }
    ULONG_PTR* slot_ = nullptr;
    ULONG_PTR saved_ = 0;
};

struct DrawnIcon {
    int x, y;
    HICON icon;
};
std::vector<DrawnIcon> drawnIcons;

BOOL WINAPI RecordDrawIcon(HDC, int x, int y, HICON icon) {
    drawnIcons.push_back({x, y, icon});
    return TRUE;
}

// Minimised, the dialog draws its icon centred in the client area, halves
// rounded toward zero: (client - icon + 1) / 2 on each axis.
TEST(ReaderDialogResourcesTest, MinimisedDialogDrawsItsIconCentred) {
    CReaderDlg dialog;
    RunModal(dialog, [&](HWND window) {
        ::ShowWindow(window, SW_MINIMIZE);
        ASSERT_TRUE(::IsIconic(window));
        RECT client;
        ::GetClientRect(window, &client);
        const int iconWidth = ::GetSystemMetrics(SM_CXICON);
        const int iconHeight = ::GetSystemMetrics(SM_CYICON);
        drawnIcons.clear();
        {
            const ImportReplaced watching("user32.dll", "DrawIcon", reinterpret_cast<void*>(RecordDrawIcon));
            ASSERT_TRUE(watching.replaced());
            ::SendMessageA(window, WM_PAINT, 0, 0);  // Wine schedules no painting for a minimised window here
        }
        ASSERT_EQ(drawnIcons.size(), 1u);
        EXPECT_EQ(drawnIcons[0].icon, reinterpret_cast<HICON>(::SendMessageA(window, WM_GETICON, ICON_BIG, 0)));
        // A client area narrower than the icon gives a negative origin, e.g. -15 (not -16) for 0 and 32.
        EXPECT_EQ(drawnIcons[0].x, (client.right - client.left - iconWidth + 1) / 2) << client.right;
        EXPECT_EQ(drawnIcons[0].y, (client.bottom - client.top - iconHeight + 1) / 2) << client.bottom;
        End(window, IDOK);
    });
}

}  // namespace

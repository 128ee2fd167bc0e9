// Pelquaro.exe's resources, read back from the built program: the texts must
// have been stored as UTF-16 and every value as the dialogs and the version
// information describe them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "framework/windows_api.h"
#include "res/resource.h"

namespace {

// Maps the built program as data and compares its string, dialog, icon and version resources,
// field by field, with values written out here. The fixture keeps one module handle for a whole
// suite, and its lookup gives a pointer and size straight into that mapping. Dialog templates and
// the icon directory are then walked by a bounds-checked reader. Each read moves its position, so
// the calls must follow the binary layout exactly, even for fields whose value is dropped. Version
// information is instead read through the version API from the file's path.
constexpr WORD kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// The program's path as Windows sees it (the build gives the Linux path).
std::wstring ProgramPath() {
    std::string path = PELQUARO_EXE;
    // "/build/x.exe" becomes "Z:\build\x.exe", Wine's usual drive for the Linux root; a path not
    // starting with a slash is left as it is.
    if (!path.empty() && path[0] == '/') {
        std::replace(path.begin(), path.end(), '/', '\\');
        path = "Z:" + path;
    }
    // Widens char by char without decoding, so the path must be ASCII.
    return std::wstring(path.begin(), path.end());
}

class ResourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // As a data file the program is mapped without running its code or loading its imports. On
        // failure the handle is null, and a resource lookup with null would search this test
        // program instead, hence the null checks that open the tests.
        program = ::LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() { ::FreeLibrary(program); }

    // The resource's bytes in Chinese (Simplified), or an empty range.
    static std::pair<const BYTE*, DWORD> Resource(const wchar_t* type, WORD id) {
        // The bytes belong to the mapped module: nothing is to be released, and the pointer holds
        // until the suite is torn down.
        HRSRC found = ::FindResourceExW(program, type, MAKEINTRESOURCEW(id), kChineseSimplified);
        if (!found) return {nullptr, 0};
        return {static_cast<const BYTE*>(::LockResource(::LoadResource(program, found))),
                ::SizeofResource(program, found)};
    }

    // Static because googletest makes a new fixture object for each test, while the module is
    // loaded once per suite.
    static HMODULE program;
};
HMODULE ResourcesTest::program = nullptr;

TEST_F(ResourcesTest, AboutItemStringIsStoredAsUtf16) {
    ASSERT_NE(program, nullptr);
    wchar_t text[64] = {};
    // The result is the length in characters, 0 if there is no such string.
    ASSERT_GT(::LoadStringW(program, IDS_ABOUT_ITEM, text, 64), 0);
    EXPECT_STREQ(text, L"\x5173\x4E8E Pelquaro(&A)...");
    // Strings come in blocks of 16: 101 is in block 7.
    EXPECT_NE(Resource(MAKEINTRESOURCEW(6), IDS_ABOUT_ITEM / 16 + 1).first, nullptr);
    EXPECT_FALSE(::LoadStringW(program, 0xE000, text, 64));  // no application title string
}

// A reader of DLGTEMPLATEEX and its items.
class TemplateReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    TemplateReader(const BYTE* data, DWORD size) : data_(data), size_(size) {}
    WORD Word() { return Take<WORD>(); }
    DWORD Dword() { return Take<DWORD>(); }
    short Short() { return Take<short>(); }
    BYTE Byte() { return Take<BYTE>(); }
    std::wstring String() {
        std::wstring text;
        // Takes UTF-16 units up to and including the zero that ends them. Past the end of the data
        // Word gives 0, so a missing terminator ends the loop too.
        for (WORD c = Word(); c && ok_; c = Word()) text += static_cast<wchar_t>(c);
        return text;
    }
    // A name or an ordinal, an ordinal written as "#n".
    std::wstring NameOrOrdinal() {
        const std::size_t at = at_;
        const WORD first = Word();
        // 0xFFFF announces an ordinal in the next word: FFFF 0080 gives "#128". Any other first
        // word is already text, or the zero of an empty string, so the position goes back and
        // String reads it again.
        if (first == 0xFFFF) return L"#" + std::to_wstring(Word());
        at_ = at;
        return String();
    }
    // Rounds up to a multiple of 4, counted from the start of the resource: 61 becomes 64, and 64
    // stays.
    void AlignDword() { at_ = (at_ + 3) & ~std::size_t{3}; }
    // Not checked against the size here; a following read past the end clears ok_.
    void Skip(std::size_t bytes) { at_ += bytes; }
    bool ok() const { return ok_; }

private:
    template <typename T>
    T Take() {
        T value{};
        // A read that does not fit gives zero and leaves the position alone. ok_ is never set
        // again, so one check after the last read covers them all.
        if (at_ + sizeof(T) > size_) {
            ok_ = false;
            return value;
        }
        // Copied rather than read through a cast pointer, since fields need not be aligned for
        // their type.
        std::memcpy(&value, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    const BYTE* data_;
    DWORD size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// One expected control, in the order the template stores them. The text may also be an ordinal, as
// "#128" for the icon in the About box.
struct Control {
    std::wstring className;  // as stored: "#128" button, "#129" edit, "#130" static, or a name
    int id;
    std::wstring text;
    short x, y, cx, cy;
    DWORD style;
};

struct DialogTemplate {
    // Becomes the end of the test's name, so it must be unique and hold only characters googletest
    // allows there.
    const char* name;
    WORD id;
    DWORD style, exStyle;
    short x, y, cx, cy;
    std::wstring caption;
    std::vector<Control> controls;
};

// Class names as windres may store them: an ordinal, or the name.
std::wstring ClassName(const std::wstring& stored) {
    // Both the stored and the expected class pass through here, so either spelling matches:
    // "#128", "Button" and "button" all give "button".
    if (stored == L"#128") return L"button";
    if (stored == L"#129") return L"edit";
    if (stored == L"#130") return L"static";
    std::wstring lower = stored;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
    return lower;
}

// Inherits the module handle and the lookup; as a suite of its own it loads and frees the program
// again.
class DialogTemplateTest : public ResourcesTest, public ::testing::WithParamInterface<DialogTemplate> {};

TEST_P(DialogTemplateTest, MatchesItsTable) {
    const DialogTemplate& expected = GetParam();
    ASSERT_NE(program, nullptr);
    const auto resource = Resource(MAKEINTRESOURCEW(5), expected.id);  // RT_DIALOG
    ASSERT_NE(resource.first, nullptr);
    TemplateReader in(resource.first, resource.second);
    EXPECT_EQ(in.Word(), 1);       // DLGTEMPLATEEX version
    EXPECT_EQ(in.Word(), 0xFFFF);  // and signature
    // Read only to move on to the next field.
    in.Dword();                    // help id
    EXPECT_EQ(in.Dword(), expected.exStyle);
    EXPECT_EQ(in.Dword(), expected.style);
    // Kept until the header has been read, because the count stands before the position and size.
    const WORD count = in.Word();
    EXPECT_EQ(in.Short(), expected.x);
    EXPECT_EQ(in.Short(), expected.y);
    EXPECT_EQ(in.Short(), expected.cx);
    EXPECT_EQ(in.Short(), expected.cy);
    EXPECT_EQ(in.NameOrOrdinal(), L"");  // no menu
    EXPECT_EQ(in.NameOrOrdinal(), L"");  // the standard dialog class
    EXPECT_EQ(in.String(), expected.caption);
    // The font fields exist only in a template with the DS_SETFONT style; without it these reads
    // would take bytes of the first control.
    EXPECT_EQ(in.Word(), 9);    // point size
    EXPECT_EQ(in.Word(), 400);  // weight
    EXPECT_EQ(in.Byte(), 0);    // not italic
    EXPECT_EQ(in.Byte(), 0);    // character set
    EXPECT_EQ(in.String(), L"\x5B8B\x4F53");  // 宋体
    // Must stop the test on a mismatch: the loop below reads as many items as the table has, not
    // as the template has.
    ASSERT_EQ(count, expected.controls.size());
    for (const Control& control : expected.controls) {
        // Each item starts on a DWORD boundary, while the strings before it can end on any even
        // offset.
        in.AlignDword();
        in.Dword();                  // help id
        EXPECT_EQ(in.Dword(), 0u);   // extended style
        const DWORD style = in.Dword();
        // Separate declarators are evaluated left to right; as arguments of one call the reads
        // could come in any order.
        const short x = in.Short(), y = in.Short(), cx = in.Short(), cy = in.Short();
        // The id is stored as a DWORD, so 0xFFFFFFFF turns into the -1 of the table.
        const int id = static_cast<int>(in.Dword());
        const std::wstring className = in.NameOrOrdinal();
        const std::wstring text = in.NameOrOrdinal();
        // The word is the number of bytes that follow it; they are passed over so that the next
        // item is found.
        in.Skip(in.Word());  // creation data
        SCOPED_TRACE(control.id);
        EXPECT_EQ(ClassName(className), ClassName(control.className));
        EXPECT_EQ(id, control.id);
        EXPECT_EQ(text, control.text);
        EXPECT_EQ(std::make_tuple(x, y, cx, cy), std::make_tuple(control.x, control.y, control.cx, control.cy));
        EXPECT_EQ(style, control.style);
    }
    // Reads past the end give zeros, which could equal expected zeros, so a cut template is caught
    // here.
    EXPECT_TRUE(in.ok());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogTemplateTest,
    ::testing::Values(
        DialogTemplate{"Main", IDD_MAIN, 0x90C800C0, 0x00040000, 0, 0, 311, 140, L"Pelquaro",
                       {
                           {L"static", -1, L"\x6587\x4EF6(&F):", 7, 7, 33, 14, 0x50020200},  // 文件(&F):
                           {L"edit", IDC_PATH, L"", 44, 7, 177, 14, 0x50810080},
                           {L"button", IDC_BROWSE, L"&...", 226, 7, 14, 14, 0x50010000},
                           {L"edit", IDC_REPORT, L"", 7, 30, 233, 103, 0x50B108C4},
                           {L"button", IDOK, L"\x786E\x5B9A", 254, 7, 50, 14, 0x50010001},  // 确定
                           {L"button", IDC_CLEAR, L"\x6E05\x9664(&C)", 254, 25, 50, 14, 0x50010000},  // 清除(&C)
                       }},
        DialogTemplate{"About", IDD_ABOUT, 0x80C800C0, 0, 0, 0, 211, 56, L"\x5173\x4E8E Pelquaro",
                       {
                           {L"static", -1, L"#128", 11, 17, 21, 21, 0x50000003},
                           {L"static", -1, L"Pelquaro Version 1.0", 40, 10, 119, 8, 0x50020080},
                           // 读取相机记录的快门次数
                           {L"static", -1, L"\x8BFB\x53D6\x76F8\x673A\x8BB0\x5F55\x7684\x5FEB\x95E8\x6B21\x6570", 40,
                            27, 149, 8, 0x50020000},
                           {L"button", IDOK, L"\x786E\x5B9A", 154, 7, 50, 14, 0x50030001},
                       }}),
    [](const ::testing::TestParamInfo<DialogTemplate>& param) { return std::string(param.param.name); });

TEST_F(ResourcesTest, IconHasNineImagesInThreeSizesAndDepths) {
    ASSERT_NE(program, nullptr);
    const auto group = Resource(MAKEINTRESOURCEW(14), IDI_MAIN);  // RT_GROUP_ICON
    ASSERT_NE(group.first, nullptr);
    // The icon directory is packed bytes, words and dwords too, so the same reader serves.
    TemplateReader in(group.first, group.second);
    EXPECT_EQ(in.Word(), 0);  // reserved
    EXPECT_EQ(in.Word(), 1);  // icons
    const WORD count = in.Word();
    // A set, so the order of the images in the group does not matter.
    std::set<std::tuple<int, int, int>> images;
    for (WORD i = 0; i < count; ++i) {
        const int width = in.Byte(), height = in.Byte();
        in.Byte();  // colour count
        in.Byte();
        in.Word();  // planes
        const int depth = in.Word();
        in.Dword();  // bytes
        // The directory holds no pixels, just the id of the icon resource that does.
        const WORD id = in.Word();
        images.insert({width, height, depth});
        // The image itself: a DIB of that size and depth, twice as high for its mask.
        HRSRC image = ::FindResourceW(program, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
        ASSERT_NE(image, nullptr);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(program, image)));
        EXPECT_EQ(header->biWidth, width);
        // A 48 pixel image has a biHeight of 96: the colour rows and the mask rows together.
        EXPECT_EQ(header->biHeight, 2 * height);
        EXPECT_EQ(header->biBitCount, depth);
    }
    EXPECT_TRUE(in.ok());
    std::set<std::tuple<int, int, int>> expected;
    for (int size : {48, 32, 16})
        for (int depth : {4, 8, 24}) expected.insert({size, size, depth});
    EXPECT_EQ(images, expected);
}

TEST_F(ResourcesTest, HasNoManifest) {
    ASSERT_NE(program, nullptr);
    // No language is given, so the check is not limited to Chinese (Simplified).
    EXPECT_EQ(::FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr);  // RT_MANIFEST
}

TEST_F(ResourcesTest, VersionInformation) {
    const std::wstring path = ProgramPath();
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    // VerQueryValueW hands out pointers into this buffer, so it must live as long as they are
    // used.
    std::vector<BYTE> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    EXPECT_NE(Resource(MAKEINTRESOURCEW(16), 1).first, nullptr);  // RT_VERSION in Chinese (Simplified)

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x4u);
    EXPECT_EQ(fixed->dwFileType, 0x1u);

    WORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                                 &length));
    // The length is in bytes here: one pair of language and code page takes 4.
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0804);
    EXPECT_EQ(translation[1], 936);

    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } strings[] = {
        {L"FileVersion", L"1.0.0.1"},
        {L"ProductVersion", L"1.0.0.1"},
        {L"InternalName", L"Pelquaro.exe"},
        {L"OriginalFilename", L"Pelquaro.exe"},
        {L"FileDescription", L"Pelquaro\xFF1A\x8BFB\x53D6\x5FEB\x95E8\x6B21\x6570"},  // Pelquaro：读取快门次数
    };
    for (const auto& entry : strings) {
        // The key is the translation pair in hexadecimal, language then code page: 0804 and 03a8,
        // which is 936.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\080403a8\\") + entry.name;
        wchar_t* value = nullptr;
        ASSERT_TRUE(::VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << entry.name;
        EXPECT_STREQ(value, entry.value) << entry.name;
    }
}

}  // namespace

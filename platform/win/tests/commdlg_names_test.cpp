// The rules of the file dialogs apart from any window: filter lists,
// patterns, folder listings, typed names, the choice written back, and the
// file title of a path.
#include <gtest/gtest.h>

#include <cstring>

#include "commdlg/FileNames.h"
#include "commdlg_fixture.h"

namespace {

using namespace winsys::cdlg;

// Checks the rules behind the file dialogs by calling their functions directly, without opening a
// dialog. Most tests run a table of inputs and answers, with SCOPED_TRACE naming the row that
// fails; the listing tests use a real TempFolder. Text goes in as filter lists, patterns and typed
// names, and comes out through WriteChoice, which fills the application's record with paths and
// offsets. The last test covers GetFileTitleA, which reports through its sign: zero, a size
// needed, or a negative error.
TEST(FileNames, FilterListReadsPairsUpToTheEmptyLabel) {
    std::string sound = cdtest::Filter("Sound Files (*.wav;*.aif;)|*.wav;*.aif|Wave|*.wav||");
    std::vector<FilterEntry> f = ParseFilterList(sound.c_str());
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].label, "Sound Files (*.wav;*.aif;)");
    EXPECT_EQ(f[0].patterns, "*.wav;*.aif");
    EXPECT_EQ(f[1].label, "Wave");
    EXPECT_EQ(f[1].patterns, "*.wav");
    // A label without its pattern ends the list; null and empty lists have no entries.
    std::string cut("Only\0", 6);
    // The six bytes of cut are four letters, the NUL written out and the literal's own NUL, so an
    // empty pattern follows the label.
    EXPECT_TRUE(ParseFilterList(cut.c_str()).empty());
    EXPECT_TRUE(ParseFilterList(nullptr).empty());
    EXPECT_TRUE(ParseFilterList("").empty());
}

TEST(FileNames, PatternsMatchWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* patterns;
        bool match;
    };
    // Blanks around a pattern are ignored, "?" stands for exactly one character, and the whole
    // name must match, so scene.qcp.bak fails "*.qcp". "*.*" takes names without a dot too, and a
    // list with no pattern in it, "" or ";;", takes any name.
    const Case cases[] = {
        {"scene.qcp", "*.qcp", true},
        {"SCENE.QCP", "*.qcp", true},
        {"scene.qob", "*.qcp;*.qob", true},
        {"scene.qob", "*.qcp; *.qob ", true},
        {"scene.qsc", "*.qcp;*.qob", false},
        {"scene.qcp.bak", "*.qcp", false},
        {"readme", "*.*", true},
        {"readme.txt", "*.*", true},
        {"readme", "*", true},
        {"a.wav", "?.wav", true},
        {"ab.wav", "?.wav", false},
        {"tree.bmp", "*.bmp;*.gif;*.tga;*.jpg;*.dib;*.pcx", true},
        {"tree.jpeg", "*.bmp;*.gif;*.tga;*.jpg;*.dib;*.pcx", false},
        {"anything", "", true},
        {"x.qcp", ";;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.patterns);
        EXPECT_EQ(MatchesPatterns(c.name, c.patterns), c.match);
    }
}

// Folders are listed whatever the pattern, and names that begin with a dot are left out even when
// they match. The order ignores case: by byte value Zeta would come before alpha.
TEST(FileNames, ListingShowsFoldersFirstThenMatchingFilesByName) {
    cdtest::TempFolder dir;
    dir.Folder("Zeta");
    dir.Folder("alpha");
    dir.Folder(".hidden");
    dir.File("b.qcp");
    dir.File("A.QCP");
    dir.File("c.qob");
    dir.File("notes.txt");
    dir.File(".secret.qcp");
    std::vector<FolderEntry> list = ListFolder(dir.Path(), "*.qcp");
    std::vector<std::string> names;
    std::vector<bool> folders;
    for (const FolderEntry& e : list) {
        names.push_back(e.name);
        folders.push_back(e.folder);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Zeta", "A.QCP", "b.qcp"}));
    EXPECT_EQ(folders, (std::vector<bool>{true, true, false, false}));
    // A folder that cannot be found gives an empty list, not an error.
    EXPECT_TRUE(ListFolder(dir / "missing", "*.*").empty());
}

// The machine names its files in UTF-8; the list shows them in the
// program's code page, and leaves out what that cannot hold.
TEST(FileNames, ListingShowsNamesBeyondAsciiInTheProgramsCodePage) {
    cdtest::TempFolder dir;
    dir.Folder("B\xC3\xBChne");              // "Bühne"
    dir.Folder("\xD0\x9C\xD0\xB8\xD1\x80");  // Cyrillic
    dir.File("Sz\xC3\xA8ne \xE2\x82\xAC.qcp");
    // A lone FC byte is not valid UTF-8, so this name cannot be converted and is missing from the
    // list, as is the Cyrillic folder.
    dir.File("alt \xFC.qcp");  // Latin-1 bytes, no UTF-8
    std::vector<std::string> names;
    for (const FolderEntry& e : ListFolder(dir.Path(), "*.qcp")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B\xFChne", "Sz\xE8ne \x80.qcp"}));
    // Listed names must work as paths again, so these functions take the code page form and find
    // the UTF-8 name on disk. The UTF-8 bytes themselves are not accepted, as the last check
    // shows.
    EXPECT_TRUE(IsFolder(dir.Path() + "/B\xFChne"));
    EXPECT_TRUE(IsFile(dir.Path() + "/Sz\xE8ne \x80.qcp"));
    EXPECT_FALSE(IsFile(dir.Path() + "/Sz\xC3\xA8ne \xE2\x82\xAC.qcp"));
}

TEST(FileNames, ResolveTakesTypedNamesFromTheFolder) {
    struct Case {
        const char* folder;
        const char* typed;
        const char* path;
    };
    // Backslashes separate like slashes, an absolute name replaces the folder, and doubled or
    // trailing slashes go. ".." stops at the root: three steps up from the two levels of /home/a
    // still give "/".
    const Case cases[] = {
        {"/home/a", "b.qcp", "/home/a/b.qcp"},  {"/home/a", "sub\\b.qcp", "/home/a/sub/b.qcp"},
        {"/home/a", "../b.qcp", "/home/b.qcp"}, {"/home/a", "./b.qcp", "/home/a/b.qcp"},
        {"/home/a", "/etc//x/", "/etc/x"},      {"/", "..", "/"},
        {"/home/a", "..\\..\\..", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.typed);
        EXPECT_EQ(Resolve(c.folder, c.typed), c.path);
    }
    EXPECT_EQ(FolderOf("/home/a/b.qcp"), "/home/a");
    EXPECT_EQ(FolderOf("/b.qcp"), "/");
    EXPECT_EQ(NameOf("/home/a/b.qcp"), "b.qcp");
    EXPECT_EQ(ExtensionOf("b.tar.gz"), "gz");
    EXPECT_EQ(ExtensionOf("readme"), "");
}

TEST(FileNames, TypedNamesSplitOnQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Without quotes the whole text is one name, inner blanks included, once the outer blanks are
    // trimmed. With quotes, names need no blank between them, and an empty pair gives no name.
    const Case cases[] = {
        {"a.wav", {"a.wav"}},
        {"  my file.wav ", {"my file.wav"}},
        {"\"a.wav\" \"b.wav\"", {"a.wav", "b.wav"}},
        {"\"a b.wav\"\"c.wav\"", {"a b.wav", "c.wav"}},
        {"\"a.wav\" c.wav", {"a.wav", "c.wav"}},
        {"\"\" \"a.wav\"", {"a.wav"}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitTypedNames(c.text), c.names);
    }
    EXPECT_EQ(JoinTypedNames({"a.wav"}), "a.wav");
    // Quotes appear from two names on, in the form SplitTypedNames takes apart again.
    EXPECT_EQ(JoinTypedNames({"a.wav", "b c.wav"}), "\"a.wav\" \"b c.wav\"");
    EXPECT_EQ(DefaultExtension("qcp"), "qcp");
    EXPECT_EQ(DefaultExtension("*.bmp"), "bmp");
    EXPECT_EQ(DefaultExtension(".qsc"), "qsc");
    EXPECT_EQ(DefaultExtension(nullptr), "");
}

TEST(FileNames, OneChoiceIsAPathWithItsOffsets) {
    cdtest::Ofn o("", 0, nullptr);
    ASSERT_EQ(WriteChoice(&o.ofn, "/data/sounds", {"a.wav"}, 2), 0u);
    EXPECT_STREQ(o.file.data(), "/data/sounds/a.wav");
    // "/data/sounds" has 12 characters and the slash is at index 12, so the name starts at 13, its
    // dot is at 14 and "wav" at 15.
    EXPECT_EQ(o.ofn.nFileOffset, 13);
    EXPECT_EQ(o.ofn.nFileExtension, 15);
    EXPECT_STREQ(o.title.data(), "a.wav");
    EXPECT_EQ(o.ofn.nFilterIndex, 2u);
    // At the root, and without an extension.
    ASSERT_EQ(WriteChoice(&o.ofn, "/", {"readme"}, 1), 0u);
    EXPECT_STREQ(o.file.data(), "/readme");
    // The root already ends in a slash, so none is added and the name starts at 1. The extension
    // offset of 15 from the call before must fall back to 0.
    EXPECT_EQ(o.ofn.nFileOffset, 1);
    EXPECT_EQ(o.ofn.nFileExtension, 0);
}

TEST(FileNames, SeveralChoicesAreTheFolderThenEachName) {
    cdtest::Ofn o("", 0, nullptr);
    std::strcpy(o.title.data(), "untouched");
    ASSERT_EQ(WriteChoice(&o.ofn, "/data/sounds", {"a.wav", "b.wav"}, 1), 0u);
    // The array's own closing NUL is the second of the two that end the list, and sizeof counts
    // it, so the comparison covers it too.
    const char expected[] = "/data/sounds\0a.wav\0b.wav\0";
    EXPECT_EQ(std::memcmp(o.file.data(), expected, sizeof expected), 0);
    EXPECT_EQ(o.ofn.nFileOffset, 13);
    EXPECT_EQ(o.file[o.ofn.nFileOffset - 1], '\0') << "the NUL before the first name marks several files";
    EXPECT_EQ(o.ofn.nFileExtension, 0);
    EXPECT_STREQ(o.title.data(), "untouched");
}

TEST(FileNames, ASmallBufferAnswersTheSizeNeeded) {
    cdtest::Ofn o("", 0, nullptr);
    o.ofn.nMaxFile = 10;
    EXPECT_EQ(WriteChoice(&o.ofn, "/data/sounds", {"a.wav"}, 1), FNERR_BUFFERTOOSMALL);
    WORD needed = 0;
    std::memcpy(&needed, o.file.data(), 2);
    // The path needs 12 characters for the folder, 1 for the slash, 5 for the name and 1 for the
    // NUL: 19.
    EXPECT_EQ(needed, 19);
    // The size is a two-byte WORD, so with one byte of room the error code is all that can be
    // told.
    o.ofn.nMaxFile = 1;  // too small even for the size
    EXPECT_EQ(WriteChoice(&o.ofn, "/data", {"a.wav", "b.wav"}, 1), FNERR_BUFFERTOOSMALL);
}

TEST(FileTitle, NamePartUpToTheBuffer) {
    char buf[32];
    EXPECT_EQ(GetFileTitleA("C:\\Zelk\\Levels\\castle.qcp", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "castle.qcp");
    EXPECT_EQ(GetFileTitleA("/home/zelk/castle.qcp", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "castle.qcp");
    EXPECT_EQ(GetFileTitleA("d:castle", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "castle");
    // castle.qcp has 10 characters, 11 with the NUL. Five bytes or no buffer at all answer 11, and
    // a buffer of exactly 11 succeeds with 0.
    EXPECT_EQ(GetFileTitleA("castle.qcp", buf, 5), 11) << "the size needed, with the NUL";
    EXPECT_EQ(GetFileTitleA("castle.qcp", nullptr, 0), 11);
    EXPECT_EQ(GetFileTitleA("castle.qcp", buf, 11), 0);
    // A path that ends in a separator, a wildcard, an empty name and a null pointer have no title
    // to give. The cast lets the list have one element type, which a bare nullptr among literals
    // would not.
    for (const char* bad : {"C:\\Zelk\\", "/home/", "*.qcp", "a?.qcp", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(bad ? bad : "(null)");
        EXPECT_LT(GetFileTitleA(bad, buf, sizeof buf), 0);
    }
}

}  // namespace

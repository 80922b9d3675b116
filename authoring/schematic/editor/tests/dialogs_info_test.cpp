// The behavior information dialog and its description side file, and the
// two parameter information dialogs, over real engine objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "mfc/afxcmn.h"
#include "SchematicFixture.h"
#include "model_fixture.h"
#include "schematic/model/BehaviorDescription.h"
#include "schematic/editor/dialogs/BehaviorInfoDialog.h"
#include "schematic/editor/dialogs/ParameterInfoDialogs.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelk_ids.h"
#include "zelktest/TestSupport.h"

using vtest::App;

namespace {

// Text longer than 127 characters is cut to fit the buffer. The zeroed buffer makes an item that
// can't be read come back as an empty string.
std::string Item(HWND d, int id) {
    char text[128] = {};
    ::GetDlgItemText(d, id, text, sizeof text);
    return text;
}

// Installs the script that drives the next modal dialog, so it has to be called before DoModal.
// `act` and `button` are copied into the script, but whatever `act` captures by reference must
// still be alive when the dialog runs. The script stays in place until another one or an empty one
// replaces it.
void OnIdle(const std::function<void(HWND)>& act, UINT button) {
    WinSetModalScript([act, button](const WinModalState& s) -> BOOL {
        // Only the first idle of a dialog counts: by then its controls exist and are filled.
        // Without the idle count the edits and the click would be repeated on later idles.
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        // Runs before the click, because the click ends the dialog and the controls could no
        // longer be read.
        if (act) act(s.window);
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return TRUE;
    });
}

}  // namespace

// Runs two dialogs on one file path: the first starts without a side file and ends with OK, the
// second starts from what the first wrote and ends with Cancel. The file itself is read after each
// one.
TEST(BehaviorInfo, OkWritesTheSideFileAndAReopenShowsIt) {
    App app;
    zelktest::TempDir dir;
    const std::string file = (dir / "walk.qsc").string();
    QzBehavior* walk = CreateQzBehavior("Walk");
    std::string version, name, appliesTo;
    bool authorFocused = false;
    {
        BehaviorInfoDialog dialog;
        dialog.SetBehavior(walk->GetID());
        dialog.SetFilePath(file.c_str());
        OnIdle(
            [&](HWND d) {
                // Read before the edits below, so these three are the values the dialog opened
                // with.
                version = Item(d, IDC_SC_BINFO_VERSION);
                name = Item(d, IDC_SC_BINFO_NAME);
                appliesTo = Item(d, IDC_SC_BINFO_CLASS);
                // The first edit takes the keys as the dialog opens.
                authorFocused = ::GetFocus() == ::GetDlgItem(d, IDC_SC_BINFO_AUTHOR);
                ::SetDlgItemText(d, IDC_SC_BINFO_AUTHOR, "Ann");
                ::SetDlgItemText(d, IDC_SC_BINFO_VERSION, "2.5");
                ::SetDlgItemText(d, IDC_SC_BINFO_DESCRIPTION, "Moves");
            },
            IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    // The temporary directory held no side file yet, so "1.0" is what the dialog offers by itself,
    // while the name and the class come from the behavior.
    EXPECT_EQ(version, "1.0");
    EXPECT_EQ(name, "Walk");
    EXPECT_TRUE(authorFocused);
    // Checked first because the next line compares a std::string with this pointer, which must not
    // be null.
    ASSERT_NE(QzClassIDToString(walk->GetCompatibleClassID()), nullptr);
    EXPECT_EQ(appliesTo, QzClassIDToString(walk->GetCompatibleClassID()));
    // Reads the file without the dialog, so the values are known to be on disk and not just kept
    // in the dialog object.
    BehaviorDescription side(file.c_str());
    ASSERT_TRUE(side.Read());
    EXPECT_EQ(side.name, "Walk");
    EXPECT_EQ(side.author, "Ann");
    // The version is typed as text but kept as a float; "2.5" comes back as 2.5f.
    EXPECT_FLOAT_EQ(side.version, 2.5f);
    EXPECT_EQ(side.description, "Moves");
    EXPECT_EQ(side.classId, walk->GetCompatibleClassID());

    // Reopened: the side file's values; Cancel writes nothing.
    std::string author, description;
    // A new dialog object, so "2.5", "Ann" and "Moves" can only reach its controls through the
    // file.
    BehaviorInfoDialog again;
    again.SetBehavior(walk->GetID());
    again.SetFilePath(file.c_str());
    OnIdle(
        [&](HWND d) {
            version = Item(d, IDC_SC_BINFO_VERSION);
            author = Item(d, IDC_SC_BINFO_AUTHOR);
            description = Item(d, IDC_SC_BINFO_DESCRIPTION);
            // Pictured before "Bob" is typed, so the kept picture shows the author from the file.
            EXPECT_TRUE(zelktest::MatchesPicture(stest::ShownPicture(d), stest::Kept("behavior-info-reopened")));
            ::SetDlgItemText(d, IDC_SC_BINFO_AUTHOR, "Bob");
        },
        IDCANCEL);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    // The installed script refers to local variables of this test. Clearing it keeps a later modal
    // dialog from calling into a finished stack frame.
    WinSetModalScript({});
    EXPECT_EQ(version, "2.5");
    EXPECT_EQ(author, "Ann");
    EXPECT_EQ(description, "Moves");
    // Still "Ann" after "Bob" was typed and cancelled: the second dialog left the file as it was.
    ASSERT_TRUE(side.Read());
    EXPECT_EQ(side.author, "Ann");
    QzDestroyObject(walk);
}

TEST(ParameterInfo, SourcesAndDestinationsAreNamedOrNone) {
    App app;
    QzBehavior* owner = CreateQzBehavior("Owner");
    // Has neither a direct nor a shared source, so the four source fields read "none" and only the
    // owner has a name.
    QzParameterIn* lonely = owner->CreateInputParameter("lonely", QZPARAM_INTEGER);
    std::vector<std::string> sources;
    {
        InputParameterInfoDialog dialog;
        dialog.SetParameter(lonely);
        OnIdle(
            [&](HWND d) {
                // The order of this list is the order of the expected strings: real name and
                // owner, shared name and owner, then the input's own owner.
                for (int id : {IDC_SC_INFO_REAL_NAME, IDC_SC_INFO_REAL_OWNER, IDC_SC_INFO_SHARED_NAME,
                               IDC_SC_INFO_SHARED_OWNER, IDC_SC_INFO_OWNER})
                    sources.push_back(Item(d, id));
            },
            IDOK);
        dialog.DoModal();
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"none", "none", "none", "none", "Owner"}));

    QzParameterOut* out = owner->CreateOutputParameter("out", QZPARAM_INTEGER);
    QzParameterLocal* local = CreateQzParameterLocal("kept", QZPARAM_INTEGER);
    QzBehavior* other = CreateQzBehavior("Other");
    QzParameterOut* otherOut = other->CreateOutputParameter("copy", QZPARAM_INTEGER);
    // One destination of each kind, a local and another behavior's output, so that both type names
    // appear.
    ASSERT_EQ(out->AddDestination(local), QZ_OK);
    ASSERT_EQ(out->AddDestination(otherOut), QZ_OK);
    std::vector<std::string> types;
    OutputParameterInfoDialog dialog;
    dialog.SetParameter(out);
    OnIdle(
        [&](HWND d) {
            HWND list = ::GetDlgItem(d, IDC_SC_OUTINFO_LIST);
            const int n = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                char text[64] = {};
                LVITEM item{};
                // Column 1 is the second one, the destination's type. The row is passed in wParam;
                // the column and the receiving buffer go in the structure.
                item.iSubItem = 1;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                types.emplace_back(text);
            }
        },
        IDOK);
    dialog.DoModal();
    WinSetModalScript({});
    // Sorted so that this check depends on the kinds alone and not on the order of the rows.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"LOCAL", "OUTPUT"}));
    QzDestroyObject(owner);
    QzDestroyObject(other);
}

namespace {

// The cast gives the id as a plain int, so that it prints as the decimal text the dialogs show.
std::string Id(QzObject* o) { return std::to_string(static_cast<int>(o->GetID())); }

}  // namespace

// Every field of the input information: ids in decimal, owners by name,
// "noname" or "none", and the four source fields of a wrong object.
TEST(ParameterInfo, AnInputsFieldsNameItsSourcesAndTheirOwners) {
    App app;
    QzBehavior* owner = CreateQzBehavior("Owner");
    QzBehavior* unnamed = CreateQzBehavior("");
    QzParameterIn* reader = owner->CreateInputParameter("reader", QZPARAM_INTEGER);
    QzParameterIn* sharer = unnamed->CreateInputParameter("sharer", QZPARAM_INTEGER);
    QzParameterOut* real = CreateQzParameterOut("real", QZPARAM_INTEGER);
    // Builds a chain: `sharer` takes `real` directly and `reader` shares the source of `sharer`.
    // For `reader` the real source is therefore `real`, which no behavior owns, and the shared one
    // is `sharer`, owned by `unnamed`.
    ASSERT_EQ(sharer->SetDirectSource(real), QZ_OK);
    ASSERT_EQ(reader->ShareSourceWith(sharer), QZ_OK);
    // `expected` in each case follows this order: id and owner, then id, name and owner of the
    // real source, then the same three of the shared source.
    const int fields[] = {IDC_SC_INFO_ID,          IDC_SC_INFO_OWNER,       IDC_SC_INFO_REAL_ID,
                          IDC_SC_INFO_REAL_NAME,   IDC_SC_INFO_REAL_OWNER,  IDC_SC_INFO_SHARED_ID,
                          IDC_SC_INFO_SHARED_NAME, IDC_SC_INFO_SHARED_OWNER};
    const std::string invalid = "error, invalid parameter";
    // The second case passes an output parameter to the input dialog. Its three ids and its owner
    // stay empty, and the names and owners of both sources show the error text.
    struct Case {
        QzObject* parameter;
        std::vector<std::string> expected;
    } cases[] = {
        {reader, {Id(reader), "Owner", Id(real), "real", "none", Id(sharer), "sharer", "noname"}},
        {real, {"", "", "", invalid, invalid, "", invalid, invalid}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        InputParameterInfoDialog dialog;
        dialog.SetParameter(c.parameter);
        OnIdle(
            [&](HWND d) {
                for (int id : fields) shown.push_back(Item(d, id));
                // Ids differ from run to run: only the refused parameter is pictured.
                if (c.parameter == real) {
                    EXPECT_TRUE(
                        zelktest::MatchesPicture(stest::ShownPicture(d), stest::Kept("input-parameter-info-invalid")));
                }
            },
            IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shown, c.expected);
    }
    WinSetModalScript({});
    QzDestroyObject(owner);
    QzDestroyObject(unnamed);
    QzDestroyObject(real);
}

// The output information: its columns, colours and a row per destination,
// sorted by name; a wrong object gives one "invalid parameter" row.
TEST(ParameterInfo, AnOutputsRowsNameEachDestinationItsKindOwnerAndId) {
    App app;
    QzBehavior* owner = CreateQzBehavior("");
    QzParameterOut* out = owner->CreateOutputParameter("out", QZPARAM_INTEGER);
    // Added before "a copy" but expected after it, so the rows match only if the list sorts by
    // name instead of keeping the order of adding.
    QzParameterLocal* local = CreateQzParameterLocal("b kept", QZPARAM_INTEGER);
    QzBehavior* other = CreateQzBehavior("Other");
    QzParameterOut* copy = other->CreateOutputParameter("a copy", QZPARAM_INTEGER);
    ASSERT_EQ(out->AddDestination(local), QZ_OK);
    ASSERT_EQ(out->AddDestination(copy), QZ_OK);
    using Rows = std::vector<std::vector<std::string>>;
    // An empty `id` marks the case with the wrong kind of object; the script below uses it to
    // decide whether to take the picture.
    struct Case {
        QzObject* parameter;
        std::string id, owner;
        Rows rows;
    } cases[] = {
        {out, Id(out), "noname", {{"a copy", "OUTPUT", "Other", Id(copy)}, {"b kept", "LOCAL", "none", Id(local)}}},
        {owner->CreateInputParameter("in", QZPARAM_INTEGER), "", "", {{"invalid parameter", "", "", ""}}},
    };
    for (const Case& c : cases) {
        Rows rows;
        std::vector<std::pair<std::string, int>> columns;
        std::vector<COLORREF> colours;
        std::string id, ownerName;
        OutputParameterInfoDialog dialog;
        dialog.SetParameter(c.parameter);
        OnIdle(
            [&](HWND d) {
                id = Item(d, IDC_SC_OUTINFO_ID);
                ownerName = Item(d, IDC_SC_OUTINFO_OWNER);
                HWND list = ::GetDlgItem(d, IDC_SC_OUTINFO_LIST);
                colours = {static_cast<COLORREF>(::SendMessage(list, LVM_GETBKCOLOR, 0, 0)),
                           static_cast<COLORREF>(::SendMessage(list, LVM_GETTEXTBKCOLOR, 0, 0))};
                columns = stest::ListColumns(list, 4);
                rows = stest::ListRows(list, 4);
                // The refused parameter's dialog contains no ids, so its picture is the same on
                // each run.
                if (c.id.empty()) {
                    EXPECT_TRUE(
                        zelktest::MatchesPicture(stest::ShownPicture(d), stest::Kept("output-parameter-info-invalid")));
                }
            },
            IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(ownerName, c.owner);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, (std::vector<std::pair<std::string, int>>{
                               {"Destination", 130}, {"Dest Type", 70}, {"Dest Owner", 130}, {"QZ_ID", 70}}));
        // The round brackets make a vector of two equal colours, one for the list's background and
        // one for the background of its text.
        EXPECT_EQ(colours, std::vector<COLORREF>(2, GetUIColor(2)));
    }
    WinSetModalScript({});
    QzDestroyObject(owner);
    QzDestroyObject(other);
    QzDestroyObject(local);
}

namespace {

// Returns the raw bits of a bitmap for comparing. The buffer holds 64 * 32 * 4 = 8192 bytes, and a
// larger bitmap would be compared by its first 8192 only. The result shrinks to the bytes really
// copied, so a null bitmap or a failed read gives an empty vector.
std::vector<unsigned char> BitsOf(HBITMAP bitmap) {
    std::vector<unsigned char> out(64 * 32 * 4);
    const LONG n = bitmap ? GetBitmapBits(bitmap, static_cast<LONG>(out.size()), out.data()) : 0;
    out.resize(n > 0 ? static_cast<size_t>(n) : 0u);
    return out;
}

}  // namespace

// Both information dialogs close with their own "Close" faces, not the OK
// faces every schematic dialog starts with.
TEST(ParameterInfo, TheCloseButtonShowsItsOwnUpAndDownFaces) {
    App app;
    QzBehavior* owner = CreateQzBehavior("Owner");
    QzParameterIn* in = owner->CreateInputParameter("in", QZPARAM_INTEGER);
    QzParameterOut* out = owner->CreateOutputParameter("out", QZPARAM_INTEGER);
    CBitmap up, down;
    ASSERT_TRUE(up.LoadBitmap(IDB_HIDE_LOG_UP));
    ASSERT_TRUE(down.LoadBitmap(IDB_HIDE_LOG_DOWN));
    const auto wantUp = BitsOf(up), wantDown = BitsOf(down);
    // Keeps the comparisons below meaningful: two failed reads would match as empty vectors, and
    // two equal faces would hide a swap of up and down.
    ASSERT_FALSE(wantUp.empty());
    ASSERT_NE(wantUp, wantDown);
    InputParameterInfoDialog input;
    input.SetParameter(in);
    OutputParameterInfoDialog output;
    output.SetParameter(out);
    for (CDialog* dialog : {static_cast<CDialog*>(&input), static_cast<CDialog*>(&output)}) {
        std::vector<unsigned char> shownUp, shownDown;
        OnIdle(
            [&](HWND d) {
                // FromHandlePermanent finds only a C++ object already attached to the handle, so
                // this succeeds only if the dialog attached its own CBitmapButton to the OK
                // button.
                auto* close = dynamic_cast<CBitmapButton*>(CWnd::FromHandlePermanent(::GetDlgItem(d, IDOK)));
                // A failed assertion leaves only this lambda. OnIdle still clicks the button
                // afterwards, so DoModal returns either way.
                ASSERT_NE(close, nullptr);
                shownUp = BitsOf(close->m_bitmap);
                shownDown = BitsOf(close->m_bitmapSel);
            },
            IDOK);
        EXPECT_EQ(dialog->DoModal(), IDOK);
        EXPECT_EQ(shownUp, wantUp);
        EXPECT_EQ(shownDown, wantDown);
    }
    WinSetModalScript({});
    QzDestroyObject(owner);
}

// The editors' hooks as the program installs them, each driven the way the
// author reaches it: the preferences' colour swatch opens the setups' colour
// box, a behavior file added to a 3D selection shows its parameters dialog,
// a link's double click and the link-delay button's right click open their
// dialogs, the graph loader asks before reading a newer graph and marks what
// it loads while playing, trace mode labels links with both delays, the
// curve setup's "View Plane" reaches the add tool, and a setup's text
// annotation is the record the layout views draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "app/PreferencesSetupWindow.h"
#include "host/SaveObjectFile.h"
#include "blocks/Blocks.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "host/TextAnnotation.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKStatusBar.h"
#include "setups/base/SetupView.h"
#include "wiring_fixture.h"
#include "zelk_ids.h"

namespace {

using wiretest::DialogAnswer;
using wiretest::Program;

using Hooks = Program;

// The window of a framework control.
HWND ControlWnd(CUIKWindow* window, UINT id) {
    // A missing window, control or CWnd ends in a null handle, so callers need one check instead
    // of three.
    CUIKWrapper* control = window ? window->GetControl(id) : nullptr;
    CWnd* wnd = control ? control->GetCWnd() : nullptr;
    return wnd ? wnd->GetSafeHwnd() : nullptr;
}

// Types the text into an edit field, replacing its text, then Enter.
void Type(HWND edit, const std::string& text) {
    // A failed ASSERT returns from this helper alone; the test that called it carries on with the
    // failure recorded.
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, WM_CLEAR, 0, 0);
    // The step through unsigned char keeps a character above 127 from being sign-extended: 0xE9 is
    // sent as 0xE9 and not as a huge WPARAM.
    for (char c : text) ::SendMessage(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
    ::SendMessage(edit, WM_CHAR, '\r', 0);
    WinPumpMessages();
}

// Replaces the field's whole text at once, without the key messages that Type sends.
void SetDialogText(HWND dialog, int id, const char* text) { ::SetWindowText(::GetDlgItem(dialog, id), text); }

// A pixel of a window in its client coordinates, as COLORREF (0x00BBGGRR).
COLORREF ClientPixel(HWND h, int x, int y) {
    // The pixels are read from the top-level window, so the client point is first taken to the
    // screen and then to that window's corner.
    HWND root = ::GetAncestor(h, GA_ROOT);
    POINT p{x, y};
    ::ClientToScreen(h, &p);
    RECT rr;
    ::GetWindowRect(root, &rr);
    std::vector<std::uint32_t> px;
    int w = 0, hh = 0;
    // With the root's corner at (100, 50), a screen point (130, 90) becomes rx 30, ry 40. In a
    // picture 200 wide that is element 40 * 200 + 30 = 8030.
    const int rx = p.x - rr.left, ry = p.y - rr.top;
    // The failure value has a non-zero top byte, which RGB never produces, so it cannot pass for
    // an expected colour.
    if (!WinReadWindowPixels(root, &px, &w, &hh) || rx < 0 || ry < 0 || rx >= w || ry >= hh) return 0xDEADBEEF;
    const std::uint32_t argb = px[static_cast<size_t>(ry) * static_cast<size_t>(w) + static_cast<size_t>(rx)];
    // The picture keeps red in bits 16 to 23 and COLORREF keeps it in the lowest byte, so
    // 0xFFFF0000 comes out as 0x000000FF.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Returns the colour with its top byte cleared and red in the high position, 0x00FF0000 for pure
// red. That is the opposite byte order to ClientPixel, so the two results must not be compared
// directly.
std::uint32_t Ambient(CUIK3DEditor* layout) {
    std::uint32_t color = 0;
    layout->GetRenderSetting(CUIK_RENDERSETTING_AMBIENT, &color);
    return color & 0x00FFFFFFu;
}

// Follows one colour from the swatch through the box to the layout, then checks both ways the box
// can end: by its own OK and by the preferences window's Cancel.
TEST_F(Hooks, ThePreferencesAmbientSwatchOpensTheColourBoxWhoseColourReachesTheLayout) {
    // Starting from black means the red found later can only have come through the box.
    const std::uint32_t black = 0;
    layout->SetRenderSetting(CUIK_RENDERSETTING_AMBIENT, &black);
    PreferencesSetupWindow* prefs = OnPreferencesCommand();
    ASSERT_NE(prefs, nullptr);
    WinPumpMessages();
    constexpr UINT kAmbientSwatch = 44;
    CButton* swatch = prefs->GetSwatch(kAmbientSwatch);
    ASSERT_TRUE(swatch && swatch->GetSafeHwnd());
    HWND prefsWnd = prefs->GetWnd()->GetSafeHwnd();
    // The press reaches the window through the disabled swatch.
    RECT r;
    // The press below carries no coordinates, so the place has to be given by the cursor, in the
    // screen coordinates GetWindowRect returns.
    swatch->GetWindowRect(&r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessage(prefsWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // The window knows the box through its own interface. The cast across to CUIKColorBox succeeds
    // because the installed maker's class derives from both.
    auto* box = dynamic_cast<CUIKColorBox*>(prefs->GetColorBox());
    ASSERT_NE(box, nullptr) << "the setups' colour box";
    EXPECT_EQ(prefs->GetColorTarget(), 1);
    HWND boxWnd = box->GetWnd()->GetSafeHwnd();
    EXPECT_TRUE(::IsWindowVisible(boxWnd));

    // Red typed into the box goes at once to the layout's ambient light.
    constexpr UINT kRedEdit = 8;
    Type(ControlWnd(box, kRedEdit), "255");
    // Checked before OK is pressed, which shows that the edit itself changes the light.
    EXPECT_EQ(Ambient(layout), 0x00FF0000u);
    // OK closes the box; the window forgets it and the swatch shows red.
    ::SendMessage(boxWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    WinPumpMessages();
    // From here the window is asked instead of using `box`, because the box releases itself when
    // it closes.
    EXPECT_EQ(prefs->GetColorBox(), nullptr);
    EXPECT_EQ(prefs->GetColorTarget(), 0);
    EXPECT_EQ(Ambient(layout), 0x00FF0000u);
    // r is still in screen coordinates. The copy is mapped to the client area as two points, since
    // ClientPixel expects client coordinates.
    RECT inside = r;
    ::MapWindowPoints(nullptr, prefsWnd, reinterpret_cast<POINT*>(&inside), 2);
    ::UpdateWindow(prefsWnd);
    EXPECT_EQ(ClientPixel(prefsWnd, (inside.left + inside.right) / 2, (inside.top + inside.bottom) / 2),
              RGB(0xFF, 0, 0));

    // Opened again and left with the window, the box goes with it.
    ::SendMessage(prefsWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // The cursor has not been moved since the first press, so the same swatch is hit again.
    auto* again = dynamic_cast<CUIKColorBox*>(prefs->GetColorBox());
    ASSERT_NE(again, nullptr);
    // The handle is taken while the box still exists. Afterwards IsWindow can be asked about the
    // old handle without touching the object.
    HWND againWnd = again->GetWnd()->GetSafeHwnd();
    ::SendMessage(prefsWnd, WM_COMMAND, MAKEWPARAM(kPrefsCancelId, BN_CLICKED), 0);
    WinPumpMessages();
    EXPECT_FALSE(::IsWindow(againWnd));
}

// A behavior "Pusher" with one integer input, saved in a behavior file.
std::string SaveBehaviorFile(const std::filesystem::path& folder) {
    const std::string path = (folder / "pusher.qsc").string();
    QzObjectArray* saved = CreateQzObjectArray();
    QzBehavior* pusher = CreateQzBehavior("Pusher");
    pusher->SetCompatibleClassID(QZCID_BEOBJECT);
    pusher->CreateInputParameter("Force", QZPARAM_INTEGER);
    saved->InsertRear(pusher);
    // SaveObjectFile is given a writable character buffer, so it gets a copy and the path returned
    // to the caller stays as it was built.
    std::string file = path;
    EXPECT_EQ(SaveObjectFile(file.data(), nullptr, saved, kSaveAllFlags), 0);
    // With the original destroyed, a \"Pusher\" found later on an object must have been loaded
    // from the file.
    QzDestroyObject(pusher);
    DeleteQzObjectArray(saved);
    return path;
}

// Looks at the direct sub-behaviors of each script on the object and goes no deeper. Null scripts,
// null behaviors and null names are stepped over, the last because std::string must not be built
// from a null pointer.
int CountNamed(QzBeObject* object, const char* name) {
    int n = 0;
    for (int s = 0; s < object->GetScriptCount(); ++s)
        if (QzBehavior* script = object->GetScript(s))
            for (int i = 0; i < script->GetSubBehaviorCount(); ++i)
                if (QzBehavior* b = script->GetSubBehavior(i); b && b->GetName() && std::string(b->GetName()) == name)
                    ++n;
    return n;
}

// Adds the same file twice to a selection of two objects, once with OK and once with Cancel, and
// counts what stays on them.
TEST_F(Hooks, ABehaviorFileAddedToTheLayoutsSelectionShowsItsParametersDialogOnce) {
    auto* entity = new CUIKEntity(QZCID_BEHAVIOR, "saved", SaveBehaviorFile(profile_.Dir().Path()).c_str(), nullptr);
    Qz3dEntity* first = Add(CreateQz3dEntity("First"));
    Qz3dEntity* second = Add(CreateQz3dEntity("Second"));
    CUIK3DLayoutView* view = layout->GetLayoutView(0);
    ASSERT_NE(view, nullptr);
    layout->ClearSelection(1);
    layout->AddToSelection(first, 1);
    layout->AddToSelection(second, 1);
    ASSERT_EQ(layout->m_selection->GetCount(), 2);
    {
        // The block ends this answer's life before the next one is made. Its destructor clears the
        // modal script, and run later it would wipe out the script of the second answer.
        DialogAnswer ok(IDOK, nullptr);
        Get3DEditorHost()->AddEntityToObjects(entity, layout->m_selection, 1);
        EXPECT_EQ(ok.Title(), "Edit behavior <Pusher> parameters");
    }
    // The second object takes the values chosen for the first.
    EXPECT_EQ(CountNamed(first, "Pusher"), 1);
    EXPECT_EQ(CountNamed(second, "Pusher"), 1);
    {
        DialogAnswer cancel(IDCANCEL, nullptr);
        Get3DEditorHost()->AddEntityToObjects(entity, layout->m_selection, 1);
        EXPECT_TRUE(cancel.Answered());
    }
    // The count is still the 1 left by the OK pass; a cancelled behavior that stayed would make it
    // 2.
    EXPECT_EQ(CountNamed(first, "Pusher"), 1) << "the cancelled behavior is deleted";
    entity->Release();
}

// A script Start -> Delayer -> Per Frame Counter in the schematic view, the
// delayer's output drawn as a link to the counter's input.
class SchematicHooks : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        auto* schematic = dynamic_cast<CUIKSchematicEditor*>(theCUIKApp.GetSchematicEditor());
        ASSERT_NE(schematic, nullptr);
        ASSERT_GE(ViewCount(schematic), 1);
        view = dynamic_cast<CUIKSchematicView*>(schematic->GetView(0));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetVectorWindow(), nullptr);
        // The settings are one global object that the tests change, so a copy is kept for TearDown
        // to put back.
        savedSettings = theSchematicSettings;
    }
    void TearDown() override {
        // Put back before the base class shuts down, so that the changed settings do not reach its
        // clean-up or the next test.
        theSchematicSettings = savedSettings;
        Program::TearDown();
    }
    VManager* Manager() { return view->GetManager(); }
    // Creates an unnamed behavior and turns it into the building block the GUID names. It belongs
    // to no script until Place adds it.
    static QzBehavior* Block(QzGUID guid) {
        QzBehavior* b = CreateQzBehavior(nullptr);
        EXPECT_EQ(b->InitFromGuid(guid), 0);
        return b;
    }
    // Keeps two trees in step: the behavior joins the script's behavior in the engine, and its
    // node joins the script's node in the drawing. The box gets its behavior before Update, so
    // that it is laid out for that behavior.
    VNode* Place(VNode* script, QzBehavior* behavior, float x, float y) {
        VNode* node = Manager()->CreateObjectInGraph(VT_BEHAVIOR, view->GetVectorWindow());
        auto* box = static_cast<VBehavior*>(node->GetObject());
        box->SetQzObject(behavior);
        SetNodeForQzObject(behavior, node);
        box->SetRect(VRectF(0, 0, 120, 60));
        box->Update();
        EXPECT_EQ(static_cast<VBehaviorContainer*>(script->GetObject())->GetQzBehavior()->AddSubBehavior(behavior), 0);
        script->AddChild(node);
        node->SetPosition(VPointF(x, y));
        return node;
    }
    // The script with its two boxes and the drawn link between them.
    void MakeGraph() {
        // Fills the fixture's script, box and link fields, which are null until this has run. The
        // tests that use them must call it first.
        Qz3dEntity* cube = Add(CreateQz3dEntity("Linked Cube"));
        script = CreateQzBehavior("Linked Script");
        script->UseGraph();
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->AddInput("Start");
        ASSERT_EQ(cube->AddScript(script), 0);
        scriptNode = view->GetScriptColumn().AddScript(script, 0);
        ASSERT_NE(scriptNode, nullptr);
        // A box 60 tall placed at 40 ends at 100, and the one a later test places at 160 ends at
        // 220, both within 300.
        static_cast<VScript*>(scriptNode->GetObject())->SetHeight(300);
        view->GetScriptColumn().RestackScripts();
        delayer = Block(zblocks::kDelayer);
        counter = Block(zblocks::kPerFrameCounter);
        delayerBox = Place(scriptNode, delayer, 200, 40);
        counterBox = Place(scriptNode, counter, 420, 40);
        // No engine link is made by hand. The drawn link gets both its pins first, and the engine
        // link is then read from it.
        linkNode = Manager()->CreateObjectInGraph(VT_LINK, view->GetVectorWindow());
        auto* link = static_cast<VLink*>(linkNode->GetObject());
        auto* from = static_cast<VBehavior*>(delayerBox->GetObject());
        auto* to = static_cast<VBehavior*>(counterBox->GetObject());
        ASSERT_EQ(link->SetSourcePin(from->GetOutputPinOf(delayer->GetOutput(0)), delayerBox), 0);
        ASSERT_EQ(link->SetDestinationPin(to->GetInputPinOf(counter->GetInput(0)), counterBox), 0);
        link->Reparent();
        // Both boxes are told of the link as well, since setting the pins was done on the link's
        // side.
        from->AddLink(linkNode);
        to->AddLink(linkNode);
        engineLink = link->GetQzLink();
        ASSERT_NE(engineLink, nullptr);
        view->ActivateTab();
        view->Refresh();
    }
    // A point of the vector window's client area that picks the link.
    bool PointOnLink(POINT* at) {
        // Tries the client area pixel by pixel, row by row from the top, and stops at the first
        // one that picks the link. linkNode must be set beforehand, or a pick would be compared
        // with null. When nothing matches, *at keeps its old value.
        CUIKVectorWindow* window = view->GetVectorWindow();
        RECT client = window->GetClientRect();
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x)
                if (Manager()->PickObject(&view->GetScriptColumn().Scripts(), x, y, nullptr, window, 1, 1, -1) ==
                    linkNode) {
                    *at = POINT{x, y};
                    return true;
                }
        return false;
    }

    CUIKSchematicView* view = nullptr;
    SchematicSettings savedSettings;
    QzBehavior* script = nullptr;
    VNode* scriptNode = nullptr;
    QzBehavior* delayer = nullptr;
    QzBehavior* counter = nullptr;
    VNode* delayerBox = nullptr;
    VNode* counterBox = nullptr;
    VNode* linkNode = nullptr;
    // The engine's side of linkNode. Tests read and set delays here to see what the drawing and
    // the dialogs do with them.
    QzBehaviorLink* engineLink = nullptr;
};

// Double clicks the same point twice, with OK and then with Cancel, and reads the delays from the
// engine link, not from the drawing.
TEST_F(SchematicHooks, DoubleClickingALinkEditsItsDelayInTheLinkDelayDialog) {
    MakeGraph();
    POINT at{};
    ASSERT_TRUE(PointOnLink(&at));
    HWND window = view->GetVectorWindow()->GetWindow()->GetSafeHwnd();
    {
        // The text is changed while the dialog is open, before the answer presses its button.
        DialogAnswer ok(IDOK, [](HWND dialog) { SetDialogText(dialog, IDC_SC_LINK_DELAY, "7"); });
        ::SendMessage(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(at.x, at.y));
        EXPECT_EQ(ok.Title(), "Edit Link delay");
    }
    // The single text \"7\" sets both delays, the initial one and the current one.
    EXPECT_EQ(engineLink->GetInitialActivationDelay(), 7);
    EXPECT_EQ(engineLink->GetActivationDelay(), 7);
    {
        DialogAnswer cancel(IDCANCEL, [](HWND dialog) { SetDialogText(dialog, IDC_SC_LINK_DELAY, "9"); });
        ::SendMessage(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(at.x, at.y));
        EXPECT_TRUE(cancel.Answered());
    }
    // The 9 was typed but cancelled, so the 7 from the first dialog remains.
    EXPECT_EQ(engineLink->GetInitialActivationDelay(), 7);
}

TEST_F(SchematicHooks, ARightClickOnTheLinkDelayButtonOpensTheDelayOptions) {
    EXPECT_NE(GetSchematicLinkDelayOptionsRunner(), nullptr);
    HWND button = ControlWnd(view->GetWindow(), kTbLinkDelay);
    ASSERT_NE(button, nullptr);
    // Known starting values make the later changes visible: the delay goes from 1 to 3 and the
    // automatic loop from 0 to 1.
    theSchematicSettings.defaultLinkDelay = 1;
    theSchematicSettings.autoLoopLinkDelay = 0;
    // The iteration limit belongs to the engine and is not among the schematic settings TearDown
    // restores, so the test keeps the old value and sets it back itself.
    const int iterations = QzGetBehaviorMaxIteration();
    {
        DialogAnswer cancel(IDCANCEL, [](HWND dialog) { SetDialogText(dialog, IDC_SC_DEFAULT_DELAY, "5"); });
        ::SendMessage(button, WM_RBUTTONUP, 0, 0);
        EXPECT_EQ(cancel.Title(), "Default link delay options");
    }
    // Still 1, so the 5 typed before Cancel did not reach the settings.
    EXPECT_EQ(theSchematicSettings.defaultLinkDelay, 1);
    {
        DialogAnswer ok(IDOK, [](HWND dialog) {
            SetDialogText(dialog, IDC_SC_DEFAULT_DELAY, "3");
            SetDialogText(dialog, IDC_SC_MAX_ITERATION, "4000");
            // The tick box is pressed and released with mouse messages near its corner, so it
            // toggles as under a real click.
            HWND box = ::GetDlgItem(dialog, IDC_SC_AUTO_LOOP);
            ::SendMessage(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            ::SendMessage(box, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        });
        ::SendMessage(button, WM_RBUTTONUP, 0, 0);
        EXPECT_TRUE(ok.Answered());
    }
    EXPECT_EQ(theSchematicSettings.defaultLinkDelay, 3);
    EXPECT_EQ(theSchematicSettings.autoLoopLinkDelay, 1);
    EXPECT_EQ(QzGetBehaviorMaxIteration(), 4000);
    QzSetBehaviorMaxIteration(iterations);
}

TEST_F(SchematicHooks, InTraceModeALinksLabelShowsItsCurrentAndInitialDelays) {
    MakeGraph();
    theSchematicSettings.showLinkDelay = 1;
    engineLink->SetInitialActivationDelay(12);
    engineLink->SetActivationDelay(3);
    // The label's object is fetched once, but its text is read again after each Refresh, since
    // that is when it changes.
    auto* label = static_cast<VText*>(static_cast<VLink*>(linkNode->GetObject())->GetDelayLabelNode()->GetObject());
    view->Refresh();
    ASSERT_NE(label->GetText(), nullptr);
    // Outside trace mode the initial delay stands alone, followed by three spaces. The current
    // delay of 3 does not appear.
    EXPECT_EQ(std::string(label->GetText()), "12   ");
    theCUIKApp.SetTraceMode(1);
    view->Refresh();
    // In trace mode the current delay comes first and the initial one second: 3 and 12 give
    // \"3/12\".
    EXPECT_EQ(std::string(label->GetText()), "3/12");
    // Trace mode belongs to the application and not to the schematic settings, so it is switched
    // off here.
    theCUIKApp.SetTraceMode(0);
}

constexpr QZ_CLASSID kGraphChunkClass = 0x51;
constexpr int kNewerGraphVersion = 17;

// A graph chunk that declares a version and holds nothing else.
QzStateChunk* ChunkOfVersion(int version) {
    // The identifier is written before the version so that the number can be found under it, and
    // CloseChunk ends the writing before the chunk is handed on.
    QzStateChunk* c = CreateQzStateChunk(kGraphChunkClass);
    c->StartWrite();
    c->WriteIdentifier(1);
    c->WriteInt(version);
    c->CloseChunk();
    return c;
}

// A row counts when the text occurs anywhere in it, so words before or after the message do not
// matter.
int CountRows(const std::vector<std::string>& rows, const std::string& text) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                          [&](const std::string& row) { return row.find(text) != std::string::npos; }));
}

// The chunks declare the newer version and hold no graph: read, each says
// so on the status bar.
TEST_F(SchematicHooks, ANewerGraphIsReadOnlyWhenTheAuthorSaysYes) {
    Qz3dEntity* holder = Add(CreateQz3dEntity("Holder"));
    const char* const kNothingToRead = "Can't Load Behavior Graph, Invalid file";
    struct Case {
        int answer;
        int read;
    };
    // No reads neither graph, giving 0 messages; Yes reads both, giving one message for each of
    // the two chunks.
    for (const Case& c : {Case{IDNO, 0}, Case{IDYES, 2}}) {
        QzObjectArray* graphs = CreateQzObjectArray();
        for (const char* name : {"Newer A", "Newer B"}) {
            // New scripts are made for each answer, while those of the earlier pass stay on the
            // holder. Only the new ones are in `graphs`.
            QzBehavior* s = CreateQzBehavior(name);
            s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
            ASSERT_EQ(holder->AddScript(s), 0);
            s->SetInterfaceChunk(ChunkOfVersion(kNewerGraphVersion));
            graphs->InsertRear(s);
        }
        // The log still holds rows from before, so the check below uses the difference from this
        // count.
        const int before = CountRows(LogRows(), kNothingToRead);
        // Emptied so that the single record expected below can only belong to this batch.
        WinClearMessageBoxLog();
        WinSetMessageBoxAnswer(c.answer);
        view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), graphs, 0);
        // The prepared answer is taken away at once, so that it does not answer a later message
        // box.
        WinSetMessageBoxAnswer(0);
        const std::vector<WinMessageBoxRecord> asked = WinMessageBoxLog();
        // Two graphs bring one question, so its answer covers the whole batch. The second pass is
        // asked again, which shows the answer is not kept from one batch to the next.
        ASSERT_EQ(asked.size(), 1u) << "once for the batch";
        EXPECT_EQ(asked[0].caption, "Graph file version not supported");
        EXPECT_EQ(asked[0].text,
                  "Graph file version is too new and not supported\nCritical Errors may appear\nDo you want to "
                  "continue loading ?");
        // The mask removes the icon and default-button bits, leaving the set of buttons to
        // compare.
        EXPECT_EQ(asked[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(CountRows(LogRows(), kNothingToRead) - before, c.read) << "answer " << c.answer;
        DeleteQzObjectArray(graphs);
    }
}

// Saves a box's drawing, loads it again while the composition is away from its reset state, and
// follows the marking until Rewind removes it.
TEST_F(SchematicHooks, ABehaviorLoadedWhilePlayingIsMarkedUntilTheNextReset) {
    MakeGraph();
    QzBehavior* loaded = Block(zblocks::kDelayer);
    VNode* drawn = Place(scriptNode, loaded, 200, 160);
    // Saving stores the geometry in the behavior's interface chunk, which the load further down
    // needs.
    ASSERT_EQ(VManager::SaveBehaviorGeometry(drawn, nullptr, 0), 0);
    ASSERT_NE(loaded->GetInterfaceChunk(), nullptr);

    // Play, then pause: the composition is no longer at its reset state.
    CUIKStatusBar* bar = theCUIKApp.GetStatusBar();
    // The first press starts playing and the second pauses. The check is flipped by hand because
    // the command is sent straight to the bar, without a click on the button.
    for (int press = 0; press < 2; ++press) {
        CUIKButton* play = bar->GetButton(kStatusPlayPause);
        play->SetCheck(!play->GetCheck());
        bar->GetWnd()->SendMessage(WM_COMMAND, kStatusPlayPause, 0);
        theApp.OnIdle(press);
    }
    ASSERT_EQ(theCUIKApp.IsReset(), 0);
    // The load is given no window, so the graph it draws into has to be made current first.
    Manager()->SetCurrentGraph(view->GetVectorWindow());
    // Forgets an earlier answer to the version question before this load.
    Manager()->ResetVersionPrompt();
    VNode* top = nullptr;
    EXPECT_EQ(Manager()->LoadBehaviorGeometry(0, 0, loaded->GetID(), &top), 0);
    ASSERT_TRUE(IsVNodeKindOf(top, VT_BEHAVIOR));
    VNode* mainBox = static_cast<VBehavior*>(top->GetObject())->FindChildById(VLID_MAINBOX);
    ASSERT_NE(mainBox, nullptr);
    EXPECT_EQ(mainBox->GetObject()->GetColor(), GetUIColor(1));
    // The back colour is what tells a marked box from a plain one: colour 2 here, and colour 1
    // again after the rewind.
    EXPECT_EQ(mainBox->GetObject()->GetBackColor(), GetUIColor(2));
    CUIKList* dropped = view->GetBehaviorsDroppedWhilePlaying();
    ASSERT_EQ(dropped->GetCount(), 1);
    // The list keeps node IDs in its pointer-sized slots, not pointers. The value goes through
    // intptr_t because a pointer may be wider than int.
    EXPECT_EQ(static_cast<int>(reinterpret_cast<std::intptr_t>(dropped->GetAt(0))), top->GetID());

    // Rewind gives the box its own colours back.
    bar->GetWnd()->SendMessage(WM_COMMAND, kStatusRewind, 0);
    ASSERT_EQ(theCUIKApp.IsReset(), 1);
    // The list is emptied with the reset, so a later reset has no old IDs to look up.
    EXPECT_EQ(dropped->GetCount(), 0);
    EXPECT_EQ(mainBox->GetObject()->GetBackColor(), GetUIColor(1));
}

constexpr std::uint32_t kCurveSetup = 0xC0000077;
constexpr UINT kAddPointsButton = 128;
constexpr UINT kReferentialCombo = 178;
constexpr int kAddPointsTool = 16;

TEST_F(Hooks, TheCurveSetupsViewPlaneIsTheAddToolsOption) {
    QzCurve* curve = Add(CreateQzCurve("Path"));
    layout->OpenSetupForObject(curve, -1);
    std::vector<SetupEditor*> setups = Setups(kCurveSetup);
    ASSERT_EQ(setups.size(), 1u);
    auto* setupView = dynamic_cast<SetupView*>(setups[0]->GetView(0));
    ASSERT_NE(setupView, nullptr);
    CUIKWindow* page = setupView->GetPageWindow();
    ASSERT_NE(page, nullptr);
    HWND pageWnd = page->GetWnd()->GetSafeHwnd();
    // Selecting an entry from code sends no CBN_SELCHANGE in Windows, so the page is told by hand,
    // with the combo's handle as a real notification carries it. A failed ASSERT leaves this
    // lambda and not the test.
    auto choose = [&](const char* name) {
        auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(kReferentialCombo));
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->SelectString(name), 0) << name;
        ::SendMessage(pageWnd, WM_COMMAND, MAKEWPARAM(kReferentialCombo, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(ControlWnd(page, kReferentialCombo)));
    };
    // Chosen before the tool runs: the tool starts with it.
    choose("View Plane");
    ::SendMessage(pageWnd, WM_COMMAND, kAddPointsButton, 0);
    EXPECT_EQ(layout->m_currentTool, kAddPointsTool);
    // Option 1 stands for \"View Plane\" and 0 for \"Grid\", as the choices below show by
    // switching back and forth.
    EXPECT_EQ(layout->m_currentToolOption, 1);
    // Chosen while it runs: at once.
    choose("Grid");
    EXPECT_EQ(layout->m_currentToolOption, 0);
    choose("View Plane");
    EXPECT_EQ(layout->m_currentToolOption, 1);
    // Ending the tool leaves the next tool's option alone.
    ::SendMessage(pageWnd, WM_COMMAND, kAddPointsButton, 0);
    // The same button ends the tool it started, so the check is that some other tool is now
    // current.
    EXPECT_NE(layout->m_currentTool, kAddPointsTool);
}

constexpr std::uint32_t kAnnotatedObjectSetup = 0xC0000104;

// Edits two fields on the setup's text page and then reads the layout's own list, which shows that
// both sides work on one record.
TEST_F(Hooks, ASetupsTextAnnotationIsTheRecordTheLayoutDraws) {
    Qz3dEntity* door = Add(CreateQz3dEntity("Door"));
    layout->OpenSetupForObject(door, -1);
    std::vector<SetupEditor*> setups = Setups(kAnnotatedObjectSetup);
    ASSERT_EQ(setups.size(), 1u);
    // The text page has to be the active one before its window is fetched, or the controls looked
    // up below would be sought on another page.
    setups[0]->ActivateSubSetup(kPageText);
    auto* setupView = dynamic_cast<SetupView*>(setups[0]->GetView(0));
    ASSERT_NE(setupView, nullptr);
    CUIKWindow* page = setupView->GetPageWindow();
    ASSERT_NE(page, nullptr);
    WinPumpMessages();
    // "Active" ticked, a description entered.
    auto* active = dynamic_cast<CUIKButton*>(page->GetControl(kIdTextActive));
    ASSERT_NE(active, nullptr);
    // The command alone does not tick the button, so its state is flipped first, as a click would
    // do.
    active->SetCheck(active->GetCheck() ? 0 : 1);
    page->GetWnd()->SendMessage(WM_COMMAND, kIdTextActive, 0);
    Type(ControlWnd(page, kIdTextDescription), "Way out");
    // Ticking \"Active\" and entering the description are two edits, yet they leave one record,
    // not two.
    ASSERT_EQ(layout->m_descriptions.GetCount(), 1);
    auto* record = static_cast<TextAnnotation*>(layout->m_descriptions.GetAt(0));
    // The record refers to its object by ID and not by pointer.
    EXPECT_EQ(record->object, door->GetID());
    // Masking first lets other flags be set without failing the check.
    EXPECT_EQ(record->flags & kTextAnnotationActive, kTextAnnotationActive);
    EXPECT_STREQ(record->description, "Way out");
}

}  // namespace

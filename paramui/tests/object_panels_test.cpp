// Object reference panels beyond the object list: message types registered
// by a typed name, attribute types chosen by name, synchronisation objects
// made by applying a new name, and the filter class carried to new panels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ParamUiTest.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzSynchro.h"

namespace {

// Drives parameter panels through their window messages and reads the results back from the
// parameter, the object tables and the panels' own controls. A test makes a parameter, adds its
// panel to the shared panel host, changes controls by number, sends PPM_APPLY, PPM_STORE or
// PPM_LOAD, and then checks the stored value. A value meant to show from the start is set before
// the panel is added. The host's changed counter tells whether a panel reported a change. The
// current level must be set before the tests run, because new synchronisation objects are looked
// for in it.
class ObjectPanels : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs; panels is then null
        // and its reset does nothing.
        ASSERT_TRUE(host.Started());
        QzSetCurrentLevel(CreateQzLevel("level"));
        panels = std::make_unique<puitest::PanelHost>(host.MainWindow(), 0, 0, 500, 400);
    }
    // The panels go before the fixture's members are destroyed, so the host, whose main window is
    // their parent, still exists.
    void TearDown() override { panels.reset(); }
    // For parameters that hold a 32-bit integer: the value is written through the pointer into a
    // local of that size. A read that writes nothing gives 0, which stays distinct from the -1
    // that stands for no choice.
    static std::int32_t Int(QzParameterOut* p) {
        std::int32_t v = 0;
        p->GetValue(&v, 1);
        return v;
    }
    puitest::Host host;
    std::unique_ptr<puitest::PanelHost> panels;
};

TEST_F(ObjectPanels, MessagePanelRegistersNewNamesAndReusesOld) {
    // Registered before the panel exists, so that applying the same name has an old type to find.
    const int existing = QzAddMessageType("Open Door");
    QzParameterOut* p = puitest::NewParameter("Message");
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    puitest::SetText(panel, 1030, "Open Door");
    SendMessage(panel, PPM_APPLY, 0, 0);
    EXPECT_EQ(Int(p), existing);
    puitest::SetText(panel, 1030, "Close Door");
    SendMessage(panel, PPM_APPLY, 0, 0);
    // The expected number is asked for after the apply, so the name is already known and the call
    // gives back its existing type. The next check rules out that the value was simply left at the
    // old one.
    EXPECT_EQ(Int(p), QzAddMessageType("Close Door"));
    EXPECT_NE(Int(p), existing);
    puitest::SetText(panel, 1030, "");
    SendMessage(panel, PPM_APPLY, 0, 0);
    EXPECT_EQ(Int(p), -1);
    // Storing a new name elsewhere registers it and lists it at once.
    QzParameterOut* other = puitest::NewParameter("Message", "other");
    puitest::SetText(panel, 1030, "Ring Bell");
    SendMessage(panel, PPM_STORE, 0, reinterpret_cast<LPARAM>(other));
    EXPECT_EQ(Int(other), QzAddMessageType("Ring Bell"));
    // A start index of -1 searches the whole list. CB_ERR is -1, so a result of 0 or more means
    // the entry is there.
    EXPECT_GE(SendDlgItemMessage(panel, 1030, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>("Ring Bell")),
              0);
}

TEST_F(ObjectPanels, ObjectArrayPanelListsTheArraysNamesAndChangesNothing) {
    // The parameter's own array, which the parameter deletes with itself.
    QzParameterOut* p = puitest::NewParameter("Object Array");
    // Starts null so that the assertion below proves the parameter handed out an array.
    QzObjectArray* array = nullptr;
    p->GetValue(&array, 0);
    ASSERT_NE(array, nullptr);
    // Added as beta, unnamed, alpha, but expected as empty, alpha, beta: the panel lists by name
    // and not in array order, and an object without a name still gets an entry, with empty text.
    array->InsertRear(CreateQzLevel("beta"));
    array->InsertRear(CreateQzLevel(nullptr));
    array->InsertRear(CreateQzLevel("alpha"));
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> names;
    for (LRESULT i = 0; i < SendDlgItemMessage(panel, 2000, CB_GETCOUNT, 0, 0); ++i) {
        // CB_GETLBTEXT takes no buffer size, so the buffer must be longer than the longest name
        // the test adds.
        char text[64] = {};
        SendDlgItemMessage(panel, 2000, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"", "alpha", "beta"}));
    SendMessage(panel, PPM_APPLY, 0, 0);
    QzObjectArray* kept = nullptr;
    p->GetValue(&kept, 1);
    // Compares the pointer, so an apply that swapped in a copy with equal contents would fail too.
    EXPECT_EQ(kept, array);
}

TEST_F(ObjectPanels, AttributePanelStoresMinusOneForNull) {
    const int colour = QzGetAttributeManager()->RegisterNewAttributeType("Shade", puitest::Type("Float")->Guid, 19, 0);
    ASSERT_GE(colour, 0);
    QzParameterOut* p = puitest::NewParameter("Attribute");
    std::int32_t v = colour;
    p->SetValue(&v, 0);
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    // Applied with no control touched, which must keep the loaded type. It also shows that the -1
    // further down comes from the choice of the null entry and is not what the panel stores by
    // default.
    SendMessage(panel, PPM_APPLY, 0, 0);
    EXPECT_EQ(Int(p), colour);
    const LRESULT null = SendDlgItemMessage(panel, 1030, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>("-NULL-"));
    ASSERT_GE(null, 0);
    // CB_SETCURSEL sends the panel no CBN_SELCHANGE, so the apply has to read the selection from
    // the control itself.
    SendDlgItemMessage(panel, 1030, CB_SETCURSEL, static_cast<WPARAM>(null), 0);
    SendMessage(panel, PPM_APPLY, 0, 0);
    EXPECT_EQ(Int(p), -1);
}

TEST_F(ObjectPanels, SynchroPanelMakesAnObjectForANewName) {
    QzParameterOut* p = puitest::NewParameter("Synchronisation Object");
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    puitest::SetText(panel, 1030, "Meeting");
    puitest::SetText(panel, 1021, "3");
    SendMessage(panel, PPM_APPLY, 0, 0);
    QzObject* made = QzGetObjectByNameAndClass("Meeting", 20);
    ASSERT_NE(made, nullptr);
    QZ_ID id = 0;
    p->GetValue(&id, 1);
    EXPECT_EQ(id, made->GetID());
    // The cast holds because the lookup asked for class 20, the synchronisation object's class.
    // The 3 typed as text in control 1021 must arrive as the number of waiters.
    EXPECT_EQ(static_cast<QzSynchroObject*>(made)->GetRendezVousNumberOfWaiters(), 3);
    // An empty name stores 0 and makes nothing.
    SendDlgItemMessage(panel, 1030, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // The selection is cleared first, then the text, so neither the list nor the edit box still
    // names the object made above. The variable id holds that object's ID until the read, so 0 can
    // only come from the parameter.
    puitest::SetText(panel, 1030, "");
    SendMessage(panel, PPM_APPLY, 0, 0);
    p->GetValue(&id, 1);
    EXPECT_EQ(id, 0);
}

// Looks for the object itself by address, not by name, among the level's direct entries. Without a
// current level the loop never starts and the answer is false.
bool InCurrentLevel(QzObject* o) {
    QzLevel* level = QzGetCurrentLevel();
    for (int i = 0; level && i < level->GetObjectCount(); ++i)
        if (level->GetObjectA(i) == o) return true;
    return false;
}

// Each of the three synchronisation types makes an object of its own class
// in the current level; only the rendezvous shows and keeps a count.
TEST_F(ObjectPanels, SynchroPanelsMakeTheirOwnKindInTheLevel) {
    struct Case {
        const char* type;
        int cls;
        // Whether controls 1021 and 1068, the count and its companion, are to be visible for this
        // type.
        bool counted;
    } cases[] = {{"Synchronisation Object", 20, true}, {"Critical Section", 49, false}, {"State", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QzParameterOut* p = puitest::NewParameter(c.type);
        HWND panel = panels->Add(p);
        ASSERT_NE(panel, nullptr);
        // IsWindowVisible also needs every parent window to be visible, so the counted case fails
        // if the panel or its host is hidden.
        EXPECT_EQ(IsWindowVisible(GetDlgItem(panel, 1021)) != FALSE, c.counted);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(panel, 1068)) != FALSE, c.counted);
        // The type is part of the name, as in "Made State", so a lookup cannot find an object left
        // by an earlier pass.
        const std::string name = std::string("Made ") + c.type;
        puitest::SetText(panel, 1030, name.c_str());
        SendMessage(panel, PPM_APPLY, 0, 0);
        QzObject* made = QzGetObjectByNameAndClass(name.c_str(), c.cls);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClassID(), c.cls);
        EXPECT_TRUE(InCurrentLevel(made));
        QZ_ID id = 0;
        p->GetValue(&id, 1);
        EXPECT_EQ(id, made->GetID());
        // A panel made after it lists it among the names of its kind.
        HWND next = panels->Add(puitest::NewParameter(c.type, "next"));
        ASSERT_NE(next, nullptr);
        EXPECT_GE(SendDlgItemMessage(next, 1030, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(name.c_str())),
                  0);
        // Each message of the host is answered 1, with a parameter or without.
        for (auto [m, l] : {std::pair<UINT, LPARAM>{PPM_CANCEL, 0},
                            {PPM_LOAD, reinterpret_cast<LPARAM>(p)},
                            {PPM_LOAD, 0},
                            {PPM_STORE, 0}})
            EXPECT_EQ(SendMessage(next, m, 0, l), 1) << m << " " << l;
        // Enter in its name box tells the host nothing.
        const int before = panels->changed;
        SendMessage(next, WM_CHAR, VK_RETURN, 0);
        EXPECT_EQ(panels->changed, before);
    }
}

// Makes a behavior of the given type and attaches it to the owner. In the test below, those added
// with type 1 are expected in the script list and the one added with type 0 is not.
QzBehavior* ScriptOf(QzBeObject* owner, const char* name, QZ_BEHAVIOR_TYPE type) {
    QzBehavior* b = CreateQzBehavior(name);
    b->SetType(type);
    owner->AddScript(b);
    return b;
}

// The script panel shows the owner of the script its value names, and
// lists only that owner's scripts; choosing another owner or picking a
// script elsewhere lists the new owner's and tells the host.
TEST_F(ObjectPanels, ScriptPanelFollowsTheScriptsOwner) {
    Qz3dEntity* actor = CreateQz3dEntity("actor");
    Qz3dEntity* prop = CreateQz3dEntity("prop");
    // Made before "bow" although the list is expected as bow, wave, so the order by name is tested
    // as well.
    QzBehavior* wave = ScriptOf(actor, "wave", 1);
    QzBehavior* bow = ScriptOf(actor, "bow", 1);
    ScriptOf(actor, "not a script", 0);
    QzBehavior* spin = ScriptOf(prop, "spin", 1);
    QzParameterOut* p = puitest::NewParameter("Script");
    // The value names just the script; the panel must work out the owner and the owner's class
    // from it.
    QZ_ID value = bow->GetID();
    p->SetValue(&value, 0);
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    const auto texts = [&](int id) {
        std::vector<std::string> out;
        for (LRESULT i = 0; i < SendDlgItemMessage(panel, id, CB_GETCOUNT, 0, 0); ++i) {
            char text[64] = {};
            SendDlgItemMessage(panel, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    };
    // Gives the ID kept as the selected entry's item data: a class ID in list 1104, an object ID
    // in 1103 and 1082. With no selection it gives 0.
    const auto selected = [&](int id) {
        LRESULT i = SendDlgItemMessage(panel, id, CB_GETCURSEL, 0, 0);
        return i < 0 ? 0 : static_cast<QZ_ID>(SendDlgItemMessage(panel, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    };
    EXPECT_EQ(selected(1104), static_cast<QZ_ID>(actor->GetClassID()));
    EXPECT_EQ(selected(1103), actor->GetID());
    EXPECT_EQ(texts(1082), (std::vector<std::string>{"bow", "wave"}));
    EXPECT_EQ(selected(1082), bow->GetID());

    int before = panels->changed;
    const LRESULT propEntry =
        SendDlgItemMessage(panel, 1103, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("prop"));
    ASSERT_GE(propEntry, 0);
    SendDlgItemMessage(panel, 1103, CB_SETCURSEL, static_cast<WPARAM>(propEntry), 0);
    // Selecting by message raises no notification, so the one a user's choice would cause is sent
    // by hand.
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1103, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1103)));
    EXPECT_EQ(panels->changed, before + 1);
    EXPECT_EQ(texts(1082), std::vector<std::string>{"spin"});
    SendMessage(panel, PPM_APPLY, 0, 0);
    p->GetValue(&value, 1);
    // No script was picked after the owner changed, so the panel must have selected the new
    // owner's first script by itself.
    EXPECT_EQ(value, spin->GetID());

    // Another class lists its objects: neither entity is a camera.
    const LRESULT cameraClass = SendDlgItemMessage(panel, 1104, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(QzClassIDToString(QZCID_CAMERA)));
    ASSERT_GE(cameraClass, 0);
    SendDlgItemMessage(panel, 1104, CB_SETCURSEL, static_cast<WPARAM>(cameraClass), 0);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1104, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1104)));
    // Checks absences alone, as the list may hold other entries.
    for (const std::string& name : texts(1103)) EXPECT_TRUE(name != "actor" && name != "prop") << name;
    const LRESULT entityClass = SendDlgItemMessage(panel, 1104, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(QzClassIDToString(actor->GetClassID())));
    ASSERT_GE(entityClass, 0);
    SendDlgItemMessage(panel, 1104, CB_SETCURSEL, static_cast<WPARAM>(entityClass), 0);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1104, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1104)));
    // No CBN_SELCHANGE follows, so the panel is not told of this choice. The owner box already
    // shows actor when the pick comes, and the script list must be filled for actor all the same.
    SendDlgItemMessage(panel, 1103, CB_SETCURSEL,
                       static_cast<WPARAM>(SendDlgItemMessage(panel, 1103, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                              reinterpret_cast<LPARAM>("actor"))),
                       0);

    // A view beside the panels' host, which fills 500 pixels of the width.
    puitest::PanelHost view(host.MainWindow(), 520, 20, 110, 200);
    view.pickAnswer = wave->GetID();
    // BM_SETCHECK changes the state without a BN_CLICKED, so the notice is sent separately after
    // it; together they stand for a click on the Pick button.
    SendDlgItemMessage(panel, 1081, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1081, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1081)));
    // Taken after the button is pressed, so the expected single change belongs to the pick in the
    // view and not to entering pick mode.
    before = panels->changed;
    puitest::Click(view.Handle(), 50, 50);
    EXPECT_EQ(panels->changed, before + 1);
    EXPECT_EQ(selected(1103), actor->GetID());
    EXPECT_EQ(texts(1082), (std::vector<std::string>{"bow", "wave"}));
    EXPECT_EQ(selected(1082), wave->GetID());

    // Loading a script the list lacks selects the list's first entry.
    SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(puitest::NewParameter("Script", "none")));
    // The selection was wave before the load, so bow shows that the panel really moved to the
    // first entry.
    EXPECT_EQ(selected(1082), bow->GetID());
}

// Whichever entry of the class list is chosen, the first one included.
TEST_F(ObjectPanels, FilterClassChosenInOnePanelStartsTheNext) {
    HWND first = panels->Add(puitest::NewParameter("Behavioral Object", "one"));
    ASSERT_NE(first, nullptr);
    HWND classes = GetDlgItem(first, 1010);
    const LRESULT camera = SendMessage(classes, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(QzClassIDToString(QZCID_CAMERA)));
    // Strictly above 0, because entry 0 is the second case below; were camera the first entry,
    // both passes would test the same choice.
    ASSERT_GT(camera, 0);
    // Camera goes first so that the second pass has to replace a carried choice with entry 0,
    // which must not be mistaken for no choice at all.
    for (LRESULT entry : {camera, LRESULT{0}}) {
        SendMessage(classes, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        const std::string chosen = puitest::Text(first, 1010);
        SendMessage(first, WM_COMMAND, MAKEWPARAM(1010, CBN_SELCHANGE), reinterpret_cast<LPARAM>(classes));
        HWND next = panels->Add(puitest::NewParameter("Behavioral Object", "next"));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(puitest::Text(next, 1010), chosen) << entry;
    }
}

// Every Pick button shows the pick picture from the start.
TEST_F(ObjectPanels, PickButtonsShowThePickPicture) {
    // The picture as the library's own module holds it.
    HWND first = panels->Add(puitest::NewParameter("3D Entity"));
    ASSERT_NE(first, nullptr);
    // The window's instance handle names the module that made the panel, so the picture is loaded
    // from the library's resources and not from the test program's.
    auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(first, GWLP_HINSTANCE));
    const std::vector<unsigned char> pick = puitest::BitmapBytes(LoadBitmap(module, MAKEINTRESOURCE(kPickBitmap)));
    // An empty result would also equal that of a button without a picture, and the comparisons
    // below would prove nothing.
    ASSERT_FALSE(pick.empty());
    struct Case {
        const char* type;
        int button;
    };
    for (const Case& c : {Case{"3D Entity", 1025}, Case{"Behavioral Object", 1081}, Case{"Animation", 1070},
                          Case{"Object Animation", 1070}}) {
        HWND panel = panels->Add(puitest::NewParameter(c.type));
        ASSERT_NE(panel, nullptr) << c.type;
        auto shown = reinterpret_cast<HBITMAP>(SendDlgItemMessage(panel, c.button, BM_GETIMAGE, IMAGE_BITMAP, 0));
        // Compares the bitmaps' bytes, since two loads of one picture can have different handles.
        EXPECT_EQ(puitest::BitmapBytes(shown), pick) << c.type;
    }
}

// Another filter class keeps the chosen object while the new class still
// lists it; otherwise the panel falls back to "-NULL-" and stores 0.
TEST_F(ObjectPanels, AnotherFilterClassKeepsTheObjectItStillLists) {
    Qz3dEntity* actor = CreateQz3dEntity("actor");
    QzParameterOut* p = puitest::NewParameter("Behavioral Object", "chosen");
    QZ_ID value = actor->GetID();
    p->SetValue(&value, 0);
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    HWND classes = GetDlgItem(panel, 1010);
    struct Case {
        int cls;
        QZ_ID stored;
    };
    // The order matters: the camera filter drops the object and stores 0, so the filter that keeps
    // it must be tried first.
    for (const Case& c : {Case{QZCID_BEOBJECT, actor->GetID()}, Case{QZCID_CAMERA, 0}}) {
        const LRESULT entry = SendMessage(classes, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(QzClassIDToString(c.cls)));
        ASSERT_GE(entry, 0) << c.cls;
        SendMessage(classes, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(1010, CBN_SELCHANGE), reinterpret_cast<LPARAM>(classes));
        SendMessage(panel, PPM_APPLY, 0, 0);
        p->GetValue(&value, 1);
        EXPECT_EQ(value, c.stored) << c.cls;
    }
    // Loading a value again shows its object's class in the class list.
    value = actor->GetID();
    p->SetValue(&value, 0);
    SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(p));
    // The list stood on the camera class before the load, and the text must now be the entity's
    // own class, not the broader one it was listed under in the first case.
    EXPECT_EQ(puitest::Text(panel, 1010), QzClassIDToString(actor->GetClassID()));
}

}  // namespace

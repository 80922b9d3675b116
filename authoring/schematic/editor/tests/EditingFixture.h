// The editing tests' fixture: the schematic fixture with the pointer put
// at graph points, dialogs answered by a script, notifications recorded,
// and small builders of links and blocks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "SchematicFixture.h"
#include "host/GlobalHelpers.h"
#include "blocks/Blocks.h"
#include "editblocks/EditBlocks.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKNotification.h"
#include "win/winmodal.h"
#include "zelk_ids.h"

namespace etest {

inline constexpr QzGUID kFloatType{0x47884C3F, 0x432C2C20};
inline constexpr QzGUID kStringType{0x6BD010E2, 0x115617EA};

// Records the notifications of one id: their data as a text (id 11) or as
// an id.
class NotificationLog : public CUIKNotificationReceiver {
public:
    explicit NotificationLog(std::uint32_t id) : id_(id) {
        if (CUIKNotificationCenter* c = GetUIKApp()->GetNotificationCenter()) c->AddObserver(this, id);
    }
    int ReceiveNotification(CUIKNotification* n) override {
        if (n->GetNotificationID() != id_) return 0;
        if (id_ == 11)
            texts.push_back(n->GetData() ? static_cast<const char*>(n->GetData()) : "");
        else
            ids.push_back(static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(n->GetData())));
        return 0;
    }
    std::vector<std::string> texts;
    std::vector<QZ_ID> ids;

private:
    std::uint32_t id_;
};

class Editing : public stest::Schematic {
protected:
    void SetUp() override {
        stest::Schematic::SetUp();
        SchematicClipboard::OnClipboardCleared();
        SetLevelModified(0);
        // A current level, so that the composition can play.
        QzSetCurrentLevel(CreateQzLevel("Level"));
        // The script's start element, as a script read back from a
        // composition has it.
        auto* s = static_cast<VScript*>(scriptNode->GetObject());
        if (!s->GetStarter()) {
            VNode* sn = Manager()->CreateObject(VT_STARTER);
            ASSERT_NE(sn, nullptr);
            auto* st = static_cast<VStarter*>(sn->GetObject());
            st->SetName("ScriptStart");
            st->Build();
            st->SetQzObject(script->GetInputCount() ? script->GetInput(0) : script->CreateInput("Start"));
            scriptNode->AddChild(sn);
            s->SetStarter(st);
            st->SetScript(s);
            sn->SetPosition(VPointF(kScriptLeftColumn, VManager::GetUnitY()));
        }
    }
    void TearDown() override {
        WinSetModalScript({});
        SetSchematicFileChooser(nullptr);
        SetSchematicReplaceQuestion(nullptr);
        if (QzIsPlaying()) QzPause();
        QzSetInterfaceMode(0);
        theClipBoard.Clear(0);
        stest::Schematic::TearDown();
    }

    static QzBehavior* BehaviorOf(VNode* node) {
        return node ? static_cast<VBehaviorContainer*>(node->GetObject())->GetQzBehavior() : nullptr;
    }
    void PointAt(VPointF g) { view->GetMouseEvent().current = At(g); }
    // Every dialog that opens runs `act` once idle and ends with the button
    // it answers.
    static void DialogScript(std::function<int(HWND)> act) {
        WinSetModalScript([act](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
            const int button = act(s.window);
            ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(s.window, button)));
            return TRUE;
        });
    }
    static void SelectComboData(HWND dialog, int id, int data) {
        HWND combo = ::GetDlgItem(dialog, id);
        const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
                ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
                return;
            }
    }
    static void SelectFirst(HWND dialog, int id) {
        HWND combo = ::GetDlgItem(dialog, id);
        ::SendMessage(combo, CB_SETCURSEL, 0, 0);
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    }
    // A drawn link between two pins, registered with both elements.
    VNode* Link(VNode* sourcePin, VNode* sourceOwner, VNode* destinationPin, VNode* destinationOwner) {
        VNode* node = Manager()->CreateObjectInGraph(VT_LINK, Window());
        auto* link = static_cast<VLink*>(node->GetObject());
        EXPECT_EQ(link->SetSourcePin(sourcePin, sourceOwner), 0);
        EXPECT_EQ(link->SetDestinationPin(destinationPin, destinationOwner), 0);
        link->Reparent();
        auto element = [](VNode* n) { return IsVNodeKindOf(n, VT_PARAMABLE) ? n : n->GetParentObjectNode(); };
        VNode* a = element(sourceOwner);
        VNode* b = element(destinationOwner);
        if (a) static_cast<VParamAble*>(a->GetObject())->AddLink(node);
        if (b && b != a) static_cast<VParamAble*>(b->GetObject())->AddLink(node);
        return node;
    }
    // A shortcut box of the parameter behind `sourceNode` (a local box or
    // an output pin) in `container` at a graph point, registered with its
    // source and the view as a paste makes one.
    VNode* AddShortcutBox(VNode* container, VNode* sourceNode, VPointF at) {
        QzObject* parameter = sourceNode->GetObject()->GetQzObject();
        auto* box = static_cast<VBehaviorContainer*>(container->GetObject());
        VNode* made = box->AddShortcut(at.x, at.y, parameter, 0, 1, -1);
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        made->SetAbsolutePosition(at);
        static_cast<VParam*>(sourceNode->GetObject())->AddShortcut(made);
        static_cast<VParam*>(made->GetObject())->SetSource(sourceNode);
        static_cast<VParam*>(made->GetObject())->SetSourceQzObject(parameter);
        view->GetShortcuts().AddShortcutId(made);
        return made;
    }
    // A box under its behavior's top edge: a graph behavior "Group" at
    // (240, 100), 400 by 250, holding a parameter setter at (320, 220), and
    // a local box of that display mode at (340, 160) in the group, linked to
    // the setter's first input (`value`) by `link`. The box is null (and a
    // failure noted) when the group takes no local box.
    struct BoxUnderTop {
        VNode* group = nullptr;
        VNode* setter = nullptr;
        VNode* box = nullptr;
        QzParameterLocal* local = nullptr;
        QzParameterIn* value = nullptr;
        VNode* link = nullptr;
    };
    BoxUnderTop MakeBoxUnderTop(std::uint32_t mode) {
        BoxUnderTop made;
        made.group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 250);
        made.setter = AddBehavior(made.group, Block(zblocks::kParameterSetter), 320, 220);
        auto* container = static_cast<VBehaviorContainer*>(made.group->GetObject());
        made.box = container->AddLocalParameter(340, 160, nullptr, mode, 0);
        EXPECT_NE(made.box, nullptr);
        if (!made.box) return made;
        made.box->SetAbsolutePosition(VPointF(340, 160));
        made.local = static_cast<QzParameterLocal*>(made.box->GetObject()->GetQzObject());
        made.link = Link(made.box, made.group,
                         static_cast<VBehavior*>(made.setter->GetObject())->GetInputParameterPin(0), made.setter);
        made.value = BehaviorOf(made.setter)->GetInputParameter(0);
        return made;
    }
    // After the box crossed the group's top: the group exports one input,
    // `value`, fed by the local, whose box is made again in the script and
    // handed back in `moved`.
    void ExpectExportedFromTop(const BoxUnderTop& made, VNode** moved) {
        QzBehavior* g = BehaviorOf(made.group);
        ASSERT_EQ(g->GetInputParameterCount(), 1);
        EXPECT_EQ(g->GetInputParameter(0), made.value);
        EXPECT_EQ(made.value->GetDirectSource(), made.local);
        *moved = static_cast<VBehaviorContainer*>(scriptNode->GetObject())->GetLocalParameterNodeOf(made.local);
        ASSERT_NE(*moved, nullptr);
    }
};

}  // namespace etest

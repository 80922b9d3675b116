// The host as the editors see it: without an application the default host
// answers nothing; a host installed in its place answers every question the
// global helpers pass on; the 3D layout editor's shortcuts come from the
// application's host for the helpers and from the live layout for the
// setups.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Qz2/QzObjectArray.h"
#include "host/GlobalHelpers.h"
#include "FakeHost.h"
#include "host/Host.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "host/Layout3DShortcuts.h"
#include "host/SetupLayout.h"
#include "host/UndoOrder.h"

namespace {

using hosttest::FakeLayout;

// Whatever a case installs goes again, so that the cases run in any order.
class HostHelpers : public testing::Test {
protected:
    void TearDown() override {
        SetHost(nullptr);
        SetLive3DLayout(nullptr);
        SetSetupLayout(nullptr);
    }
    hosttest::FakeHost host;
    FakeLayout layout;
};

TEST_F(HostHelpers, WithoutAnApplicationTheDefaultHostAnswersNothing) {
    ASSERT_NE(GetHost(), nullptr);
    EXPECT_EQ(GetLevelDirectory(), nullptr);
    SetLevelDirectory("/levels");
    EXPECT_EQ(GetLevelDirectory(), nullptr);
    EXPECT_EQ(SetLevelModified(1), 0);
    EXPECT_EQ(IsLevelModified(), 0);
    EXPECT_EQ(IsDebugMode(), 0);
    EXPECT_EQ(AskSaveModifiedLevel(), 1);
    EXPECT_EQ(GetHost()->GetEditor("3DEditor"), nullptr);
    // No services: the editors skip what needs them.
    EXPECT_EQ(GetHost()->GetNotificationCenter(), nullptr);
    EXPECT_EQ(GetHost()->GetActionManager(), nullptr);
    EXPECT_EQ(GetHost()->GetGDIManager(), nullptr);
    EXPECT_EQ(GetHost()->GetStatusBar(), nullptr);
    EXPECT_EQ(GetHost()->IsExiting(), 0);
    // Nothing plays, so the composition stands at its start, no rate is kept
    // and no debug step or view can be taken.
    CUIKHost* none = GetHost();
    EXPECT_EQ(none->IsReset(), 1);
    EXPECT_EQ(none->IsPlaying(), 0);
    EXPECT_EQ(none->GetFrameRate(), 0);
    EXPECT_EQ(none->GetBehavioralRate(), 0);
    EXPECT_EQ(none->StartDebugMode(), 0);
    EXPECT_EQ(none->DebugStepFrame(), 0);
    EXPECT_EQ(none->DebugLeaveBehavior(1), 0);
    EXPECT_EQ(none->ShowEditorView("Schematic", "Behaviors", 2, 0), 0);
    SetViewFullScreen(1);
    EXPECT_EQ(IsViewFullScreen(), 0);
    // No layout to act on: the 3D helpers do nothing and answer 0.
    Invalidate3DViews();
    EXPECT_EQ(Get3DSelectionCount(), 0);
    EXPECT_EQ(Is3DSelectionLocked(), 0);
    Set3DSelectionLocked(1);
    EXPECT_EQ(Is3DSelectionLocked(), 0);
}

TEST_F(HostHelpers, SetHostAnswersThePreviousOneAndNullGoesBackToTheDefault) {
    CUIKHost* fallback = GetHost();
    EXPECT_EQ(SetHost(&host), nullptr);
    EXPECT_EQ(GetHost(), &host);
    EXPECT_EQ(SetHost(nullptr), &host);
    EXPECT_EQ(GetHost(), fallback);
}

TEST_F(HostHelpers, EachFolderHelperReachesItsOwnFolderOfTheHost) {
    SetHost(&host);
    struct Folder {
        void (*set)(const char*);
        const char* (*get)();
        CUIKDirectory which;
    };
    const Folder folders[] = {
        {SetImportDirectory, GetImportDirectory, kUIKImportDirectory},
        {SetImportPlaceDirectory, GetImportPlaceDirectory, kUIKImportPlaceDirectory},
        {SetImportCharacterDirectory, GetImportCharacterDirectory, kUIKImportCharacterDirectory},
        {SetBehaviorDirectory, GetBehaviorDirectory, kUIKBehaviorDirectory},
        {SetLevelDirectory, GetLevelDirectory, kUIKLevelDirectory},
        {SetBitmapDirectory, GetBitmapDirectory, kUIKBitmapDirectory},
    };
    for (const Folder& f : folders) {
        const std::string folder = "/folder/" + std::to_string(f.which);
        f.set(folder.c_str());
        EXPECT_EQ(host.folders[f.which], folder) << f.which;
        EXPECT_EQ(f.get(), folder) << f.which;
    }
}

TEST_F(HostHelpers, TheCompositionFlagAndTheRatesAreTheHosts) {
    host.debugMode = 1;
    SetHost(&host);
    EXPECT_EQ(SetLevelModified(1), 0);
    EXPECT_EQ(SetLevelModified(0), 1);
    EXPECT_EQ(IsLevelModified(), 0);
    EXPECT_EQ(IsDebugMode(), 1);
    SetFrameRate(30);
    EXPECT_EQ(GetFrameRate(), 30);
}

TEST_F(HostHelpers, TheLayoutHelpersDriveTheApplicationsLayoutNotTheLiveOne) {
    FakeLayout live;
    SetLive3DLayout(&live);
    SetHost(&host);
    Invalidate3DViews();
    EXPECT_EQ(live.invalidated, 0);

    host.shortcuts = &layout;
    Invalidate3DViews();
    Render3DViews();
    Set3DRenderMode(2);
    Clear3DSelection(0, 1);
    EXPECT_EQ(layout.invalidated, 1);
    EXPECT_EQ(layout.rendered, 1);
    EXPECT_EQ(layout.renderMode, 2);
    EXPECT_EQ(layout.cleared, 1);
    Set3DSelectionLocked(1);
    EXPECT_EQ(layout.locked, 1);
    EXPECT_EQ(Is3DSelectionLocked(), 1);
    Set3DSelectionLocked(0);
    EXPECT_EQ(Is3DSelectionLocked(), 0);
    EXPECT_EQ(live.locked, 0);
    EXPECT_EQ(live.invalidated, 0);
    // Only behavioral objects have a setup to show.
    QzBeObject* actor = CreateQzBeObject("Actor");
    QzBehavior* paint = CreateQzBehavior("Paint");
    ShowObjectSetup(paint);
    ShowObjectSetup(actor);
    EXPECT_EQ(layout.setups, std::vector<QzObject*>{actor});
    QzDeleteObject(actor);
    QzDeleteObject(paint);
}

TEST_F(HostHelpers, TheSetupLayoutIsTheInstalledOneElseTheLiveLayoutsOwn) {
    EXPECT_EQ(GetSetupLayout(), nullptr);
    // The setup layouts are only handed on and compared, never called.
    auto* own = reinterpret_cast<CUIKSetupLayout*>(&layout);
    layout.setupLayout = own;
    SetLive3DLayout(&layout);
    EXPECT_EQ(GetLive3DLayout(), &layout);
    EXPECT_EQ(GetSetupLayout(), own);

    FakeLayout other;
    auto* installed = reinterpret_cast<CUIKSetupLayout*>(&other);
    SetSetupLayout(installed);
    EXPECT_EQ(GetSetupLayout(), installed);
    SetSetupLayout(nullptr);
    EXPECT_EQ(GetSetupLayout(), own);
}

}  // namespace

namespace {

// A history of numbered edits answering the undo command as an editor does.
class FakeHistory : public CUIKUndoParticipant {
public:
    std::uint64_t NewestUndoStamp() const override { return undo.empty() ? 0 : undo.back().second; }
    std::uint64_t NewestRedoStamp() const override { return redo.empty() ? 0 : redo.back().second; }
    void Edit(int n) {
        undo.emplace_back(n, NextUndoStamp());
        redo.clear();
    }
    // The command reached this history: what it put back, 0 for nothing.
    int Hear(bool isRedo, std::vector<int>& done) {
        if (!TakesUndoTurn(isRedo)) return 0;
        auto& from = isRedo ? redo : undo;
        auto& to = isRedo ? undo : redo;
        if (from.empty()) return 0;
        const int n = from.back().first;
        from.pop_back();
        to.emplace_back(n, NextUndoStamp());
        done.push_back(isRedo ? n : -n);
        return n;
    }
    std::deque<std::pair<int, std::uint64_t>> undo, redo;
};

}  // namespace

TEST(UndoOrder, TheKeysFollowTheEditsAcrossHistoriesWhoeverHearsFirst) {
    CUIKUndoOrder& order = GetHost()->GetUndoOrder();
    FakeHistory schematic, layout;
    order.Add(&schematic);
    order.Add(&layout);
    schematic.Edit(1);
    layout.Edit(2);
    schematic.Edit(3);
    layout.Edit(4);
    std::vector<int> done;
    // Each command reaches both histories, in either order, its turn fixed
    // by its sender first; only one acts.
    const auto command = [&](bool isRedo, bool layoutFirst) {
        const CUIKUndoOrder::Turn turn(order, isRedo);
        if (layoutFirst) {
            layout.Hear(isRedo, done);
            schematic.Hear(isRedo, done);
        } else {
            schematic.Hear(isRedo, done);
            layout.Hear(isRedo, done);
        }
    };
    command(false, false);
    command(false, true);
    command(false, false);
    command(true, true);
    command(true, false);
    command(false, true);
    command(false, true);
    command(false, false);
    command(false, false);
    EXPECT_EQ(done, (std::vector<int>{-4, -3, -2, 2, 3, -3, -2, -1}));
    order.Remove(&schematic);
    order.Remove(&layout);
    // Alone, a history answers every command.
    FakeHistory only;
    order.Add(&only);
    only.Edit(5);
    done.clear();
    only.Hear(false, done);
    only.Hear(true, done);
    EXPECT_EQ(done, (std::vector<int>{-5, 5}));
    order.Remove(&only);
}

// A command that reaches one history alone leaves nothing behind: the next
// command's turn is the newest step's, whichever history hears it first.
TEST(UndoOrder, ACommandOneHistoryAloneHeardLeavesTheNextTurnToTheNewestStep) {
    CUIKUndoOrder& order = GetHost()->GetUndoOrder();
    FakeHistory histories[2];
    auto& [schematic, layout] = histories;
    std::vector<int> done;
    int step = 0;
    for (FakeHistory& h : histories) {
        order.Add(&h);
        h.Edit(++step);
    }
    // The layout's step 2 is undone by a command the schematic does not
    // hear; then the schematic makes step 3.
    layout.Hear(false, done);
    schematic.Edit(3);
    for (bool fixed : {false, true}) {
        std::optional<CUIKUndoOrder::Turn> turn;
        if (fixed) turn.emplace(order, false);
        for (FakeHistory& h : histories) h.Hear(false, done);
    }
    EXPECT_EQ(done, (std::vector<int>{-2, -3, -1}));
    for (FakeHistory& h : histories) order.Remove(&h);
}

namespace {

// A history that answers the stamps it is given.
class FixedStamps : public CUIKUndoParticipant {
public:
    std::uint64_t NewestUndoStamp() const override { return undo; }
    std::uint64_t NewestRedoStamp() const override { return redo; }
    std::uint64_t undo = 0, redo = 0;
};

TEST(UndoOrder, WithoutAStepEveryOneTakesAndTheFirstStampCounts) {
    CUIKUndoOrder& order = GetHost()->GetUndoOrder();
    FixedStamps a, b;
    order.Add(&a);
    order.Add(&b);
    // No step anywhere: each is answered true (each has nothing to put back).
    EXPECT_TRUE(order.TakesTurn(&a, false));
    EXPECT_TRUE(order.TakesTurn(&b, false));
    EXPECT_TRUE(order.TakesTurn(&b, true));
    EXPECT_TRUE(order.TakesTurn(&a, true));
    // The very first stamp the counter gives is a step like any other.
    b.undo = 1;
    EXPECT_FALSE(order.TakesTurn(&a, false));
    EXPECT_TRUE(order.TakesTurn(&b, false));
    order.Remove(&a);
    order.Remove(&b);
}

// Each host's order is its own: a history added to one leaves the other,
// and one whose order went answers alone instead of asking it.
TEST(UndoOrder, AHistoryTakesTurnsInTheOneOrderItWasAddedTo) {
    FixedStamps history, other;
    {
        CUIKUndoOrder first;
        CUIKUndoOrder second;
        first.Add(&history);
        first.Add(&other);
        other.undo = first.NextStamp();
        EXPECT_FALSE(history.TakesUndoTurn(false));
        EXPECT_TRUE(other.TakesUndoTurn(false));
        second.Add(&history);
        // In the second order alone, its turn no longer waits for `other`.
        EXPECT_TRUE(history.TakesUndoTurn(false));
        EXPECT_TRUE(first.TakesTurn(&other, false));
        EXPECT_EQ(second.NextStamp(), 1u);
    }
    EXPECT_TRUE(history.TakesUndoTurn(true));
    EXPECT_TRUE(other.TakesUndoTurn(false));
}

}  // namespace

// Actions and the action manager's per-tick step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/UIKResult.h"
#include "uikit_fake_app.h"

namespace {

// What a scripted callback answers, call after call, and the states it saw.
struct Script {
    // Answer i goes to call i, counting from 0. A call past the end gets 0, so an empty list
    // answers 0 every time.
    std::vector<int> answers;
    std::vector<int> states;
    // Runs inside the callback, after the state is recorded and before the answer is picked. Left
    // empty, it is skipped.
    std::function<void(CUIKAction*)> during;
};

int Scripted(CUIKAction* action, int state, void* data) {
    // The action's user data has to be a Script whenever the callback runs, so a test that starts
    // an action with other data must put the Script back first.
    auto* s = static_cast<Script*>(data);
    s->states.push_back(state);
    if (s->during) s->during(action);
    // The state just pushed makes this call's index size - 1: the first call reads answers[0].
    size_t i = s->states.size() - 1;
    return i < s->answers.size() ? s->answers[i] : 0;
}

}  // namespace

TEST(UIKActions, AnswersOfTwoRunTheActionAgainInTheSameStep) {
    CUIKActionManager m;
    // Each of the three 2s calls the action again within the step and the 0 ends the step, which
    // makes 4 calls. The next step finds no answer left, gets 0 and adds a single call, 5 in all.
    Script s{{2, 2, 2, 0}, {}, nullptr};
    ASSERT_EQ(m.CreateAction("Move", "M", "Moves", Scripted, 3, &s, 0), 0);
    // Null start data leaves the Script given to CreateAction in place: the callback still
    // receives it.
    EXPECT_EQ(m.StartAction("Move", nullptr), 0);
    EXPECT_EQ(m.ProcessActions(), 1);
    EXPECT_EQ(s.states.size(), 4u);
    EXPECT_EQ(m.IsActionRunning("Move"), 1);
    EXPECT_EQ(m.ProcessActions(), 1);
    EXPECT_EQ(s.states.size(), 5u);
}

TEST(UIKActions, FinishingRunsTheLastStateOnceThenEnds) {
    struct Case {
        const char* what;
        int runLastState;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"with the last state", 1, {0, 1, 3}},
        {"without it", 0, {0, 1}},
    };
    for (const Case& c : cases) {
        CUIKActionManager m;
        Script s;
        // State 0 moves on to 1 and keeps running; state 1 finishes.
        s.during = [](CUIKAction* a) {
            if (a->GetCurrentState() == 0) a->GoToNextState();
        };
        // The 1 belongs to the second call, made in state 1, and finishes the action. The third
        // answer is used only when the last state, 3 of the four states 0 to 3, is run as well.
        s.answers = {0, 1, 0};
        m.CreateAction("Rotate", "R", "Rotates", Scripted, 4, &s, 0);
        // The flag has to be set before the step in which the action finishes, because it decides
        // whether that step makes one more call.
        m.FindAction("Rotate")->SetRunLastStateOnFinish(c.runLastState);
        m.StartAction("Rotate", nullptr);
        m.ProcessActions();
        m.ProcessActions();
        EXPECT_EQ(s.states, c.states) << c.what;
        EXPECT_EQ(m.IsActionRunning("Rotate"), 0) << c.what;
        EXPECT_EQ(m.ProcessActions(), 0) << c.what;
        // Started again, it begins in its first state.
        s.states.clear();
        // Clearing the states also restarts the script, as the answer's index comes from their
        // number. The first call after the restart reads this 0 and the action keeps running.
        s.answers = {0};
        m.StartAction("Rotate", nullptr);
        m.ProcessActions();
        EXPECT_EQ(s.states, std::vector<int>{0}) << c.what;
    }
}

// Whether an action finishes by itself in a step or is stopped, it sees its
// last state once and then ends, and the running list lets it go.
TEST(UIKActions, OnEndComesAfterTheLastState) {
    // OnEnd writes to the same log as the callback, so one vector shows the order of both. The log
    // pointer must be set before the action is called or ended, since neither place checks it for
    // null.
    struct Logged : CUIKAction {
        using CUIKAction::CUIKAction;
        std::vector<std::string>* log = nullptr;
        int OnEnd() override {
            log->push_back("end");
            return 0;
        }
    };
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*end)(CUIKActionManager&);
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"finished in a step", [](CUIKActionManager& m) { m.ProcessActions(); }, {"state 1", "state 3", "end"}},
        {"stopped", [](CUIKActionManager& m) { m.StopAction("Zoom"); }, {"state 3", "end"}},
    };
    for (const Case& c : cases) {
        CUIKActionManager m;
        std::vector<std::string> order;
        auto callback = [](CUIKAction* a, int state, void*) -> int {
            // The cast holds only because this callback is given to no action but the Logged one
            // made below.
            static_cast<Logged*>(a)->log->push_back("state " + std::to_string(state));
            return state == 1 ? 1 : 0;
        };
        auto* a = new Logged("Zoom", "Z", "Zooms", callback, 4, nullptr, 0);
        a->log = &order;
        // A step calls state 1 first, is answered 1 and goes on to state 3. A stop skips state 1
        // and calls state 3 directly.
        a->SetState(1);
        // The running list gets a reference of its own, because the action is put there by hand
        // and not through StartAction. Ending it drops that reference, so the count falls from 2
        // to 1 and the test's own reference keeps the action readable until Release.
        a->AddRef();
        m.GetRunningList()->AddTail(a);
        c.end(m);
        EXPECT_EQ(order, c.order) << c.what;
        EXPECT_EQ(m.GetRunningCount(), 0) << c.what;
        EXPECT_EQ(a->GetRefCount(), 1) << c.what;
        a->Release();
    }
}

// Executed by name, a running action is called again at once while it
// answers 2, and an answer of 1 finishes it as a step would.
TEST(UIKActions, ExecutingARunningActionByNameFinishesItOnOne) {
    CUIKActionManager m;
    // State 0 is called twice, for the 2 and then the 1. Finishing adds the last state, 2 of the
    // states 0 to 2, where the script has run out and answers 0.
    Script s{{2, 1}, {}, nullptr};
    m.CreateAction("Dolly", "D", "Dollies", Scripted, 3, &s, 0);
    m.StartAction("Dolly", nullptr);
    EXPECT_EQ(m.ExecuteAction("Dolly"), 0);
    EXPECT_EQ(s.states, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(m.IsActionRunning("Dolly"), 0);
    // Once the running list has let go, a single reference is left and the action can still be
    // found by name.
    EXPECT_EQ(m.FindAction("Dolly")->GetRefCount(), 1);
}

TEST(UIKActions, ResultCodesOfTheManager) {
    CUIKActionManager m;
    Script s;
    EXPECT_EQ(m.CreateAction("Pan", "P", "Pans", Scripted, 3, &s, 0), 0);
    // A second action of the same name is refused and the first stays as it was: the label read
    // next is still P, not X.
    EXPECT_EQ(m.CreateAction("Pan", "X", "other", nullptr, 1, nullptr, 0), -48);
    CUIKString label;
    EXPECT_EQ(m.GetActionLabel("Pan", &label), 0);
    EXPECT_EQ(label, CString("P"));
    EXPECT_EQ(m.GetActionLabel("Pan", nullptr), UIKResult::NothingDone);
    EXPECT_EQ(m.GetActionLabel("Nope", &label), -11);
    // Starts at 5 so that the 0 checked below must have been written by the call.
    int immediate = 5;
    EXPECT_EQ(m.IsActionImmediate("Pan", &immediate), 0);
    EXPECT_EQ(immediate, 0);
    EXPECT_EQ(m.StartAction("Nope", nullptr), -11);
    // Suspending and resuming need a running action. Pan was only created, so both answer -23,
    // while stopping it just reports that nothing was done.
    EXPECT_EQ(m.SuspendAction("Pan"), -23);
    EXPECT_EQ(m.ResumeAction("Pan"), -23);
    EXPECT_EQ(m.StopAction("Pan"), UIKResult::NothingDone);
    EXPECT_EQ(m.FinishAction(nullptr), UIKResult::NothingDone);
    EXPECT_EQ(m.GetActionState("Pan"), -1);
    EXPECT_EQ(m.SetActionToLastState("Nope"), -1);
    EXPECT_EQ(m.SetRunningActionToLastState(m.FindAction("Pan")), UIKResult::NothingDone);
    // The last argument, 1, makes the action immediate: StartAction refuses it with -19 and
    // ExecuteAction runs it without a start.
    EXPECT_EQ(m.CreateAction("Snap", "S", "Snaps", Scripted, 2, &s, 1), 0);
    EXPECT_EQ(m.StartAction("Snap", nullptr), -19);
    EXPECT_EQ(m.ExecuteAction("Snap"), 0);
    // Pan shares this Script but was never called, so the single 0 is Snap's. An answer of 0 does
    // not bring on its last state, 1.
    EXPECT_EQ(s.states, (std::vector<int>{0}));
    EXPECT_EQ(m.ExecuteAction("Nope"), -11);
    // Deleting an unknown name counts as success, unlike starting or executing one, which answers
    // -11.
    EXPECT_EQ(m.DeleteAction("Nope"), 0);
}

TEST(UIKActions, SuspendedActionsWaitAndStoppingRunsTheLastState) {
    CUIKActionManager m;
    Script s;
    m.CreateAction("Orbit", "O", "Orbits", Scripted, 3, &s, 0);
    int data = 0;
    m.StartAction("Orbit", &data);
    EXPECT_EQ(m.FindAction("Orbit")->GetUserData(), &data);
    // Start data that is not null replaced the Script. It must be back before the first step,
    // because the callback casts whatever it gets to a Script.
    m.FindAction("Orbit")->SetUserData(&s);
    // The running list's cursor stands on the only action.
    EXPECT_EQ(m.SuspendAction("Orbit"), 1);
    EXPECT_EQ(m.IsActionSuspended("Orbit"), 1);
    EXPECT_EQ(m.ProcessActions(), 0);
    EXPECT_TRUE(s.states.empty());
    EXPECT_EQ(m.ResumeAction("Orbit"), 1);
    EXPECT_EQ(m.ProcessActions(), 1);
    EXPECT_EQ(m.GetActionState("Orbit"), 0);
    // The step left the action in state 0. Stopping it calls its last state, 2, before it leaves
    // the running list.
    EXPECT_EQ(m.StopAction("Orbit"), 0);
    EXPECT_EQ(s.states, (std::vector<int>{0, 2}));
    EXPECT_EQ(m.IsActionRunning("Orbit"), 0);
}

TEST(UIKActions, StartedDuringAStepWaitsAndStoppedStillRunsOnce) {
    CUIKActionManager m;
    Script first, second, third;
    m.CreateAction("First", "", "", Scripted, 2, &first, 0);
    m.CreateAction("Second", "", "", Scripted, 2, &second, 0);
    m.CreateAction("Third", "", "", Scripted, 2, &third, 0);
    m.StartAction("First", nullptr);
    m.StartAction("Second", nullptr);
    // Captures by reference, so it acts on the manager while that is still inside ProcessActions.
    // The stop calls Second in its last state, 1, at once; the step then calls it again in that
    // state although it has been stopped and deleted, which gives {1, 1}.
    first.during = [&](CUIKAction*) {
        m.StartAction("Third", nullptr);
        m.StopAction("Second");
        m.DeleteAction("Second");
    };
    m.ProcessActions();
    EXPECT_EQ(third.states.size(), 0u);
    // Stopped by the first action's callback, still called once in this step.
    EXPECT_EQ(second.states, (std::vector<int>{1, 1}));
    // Taken out before the next step, which would otherwise start Third and stop and delete Second
    // once more.
    first.during = nullptr;
    m.ProcessActions();
    EXPECT_EQ(third.states.size(), 1u);
}

TEST(UIKActions, StatesMoveWithinTheirCount) {
    CUIKAction a("Scale", "S", "Scales", nullptr, 3, nullptr, 0);
    // With no callback there is nothing to call, and Execute answers -1.
    EXPECT_EQ(a.Execute(), -1);
    // A move answers 1 when the state changes and 0 when it can't. Three states allow 0 to 2: two
    // steps forward work, the third is refused, and so is GoToLastState while already in 2.
    EXPECT_EQ(a.GoToPreviousState(), 0);
    EXPECT_EQ(a.GoToNextState(), 1);
    EXPECT_EQ(a.GoToNextState(), 1);
    EXPECT_EQ(a.GoToNextState(), 0);
    EXPECT_EQ(a.GetCurrentState(), 2);
    EXPECT_EQ(a.GoToLastState(), 0);
    EXPECT_EQ(a.SetState(3), 0);
    EXPECT_EQ(a.SetState(1), 1);
    EXPECT_EQ(a.GoToLastState(), 1);
    a.ResetState();
    EXPECT_EQ(a.GetCurrentState(), 0);
    // Each setter here answers the opposite of what it is given, which fits the value held before:
    // not suspended, and running the last state on finish.
    EXPECT_EQ(a.SetSuspended(1), 0);
    EXPECT_EQ(a.SetRunLastStateOnFinish(0), 1);
    a.SetHelpText("help");
    EXPECT_EQ(a.GetHelpText(), CString("help"));
    EXPECT_EQ(a.GetDescription(), CString("Scales"));
    EXPECT_STREQ(a.GetName(), "Scale");
    EXPECT_EQ(a.GetClassID(), UIK_CLASS_ACTION);
}

TEST(UIKActions, ResetAllActionsFinishesThoseThatAnswerOne) {
    CUIKActionManager m;
    Script done{{1}, {}, nullptr}, stays{{0}, {}, nullptr};
    m.CreateAction("Done", "", "", Scripted, 3, &done, 0);
    m.CreateAction("Stays", "", "", Scripted, 3, &stays, 0);
    m.StartAction("Done", nullptr);
    m.StartAction("Stays", nullptr);
    // A suspended action is skipped by steps but not by ResetAllActions, which still calls it in
    // its last state.
    m.SuspendAction("Stays");
    EXPECT_EQ(m.IsActionSuspended("Stays"), 1);
    EXPECT_EQ(m.IsActionSuspended("Done"), 0);
    EXPECT_EQ(m.ResetAllActions(), 0);
    // The reset calls the action straight in its last state, 2. The answer of 1 finishes it
    // without a second call in that state.
    EXPECT_EQ(done.states, (std::vector<int>{2}));
    EXPECT_EQ(stays.states, (std::vector<int>{2}));
    EXPECT_EQ(m.IsActionRunning("Done"), 0);
    EXPECT_EQ(m.IsActionRunning("Stays"), 1);
    // An action only made, or running, is sent to its last state.
    Script made;
    m.CreateAction("Made", "", "", Scripted, 3, &made, 0);
    EXPECT_EQ(m.SetActionToLastState("Made"), 0);
    EXPECT_EQ(m.FindAction("Made")->GetCurrentState(), 2);
    // Back to state 0, so that the 2 read at the end can only come from
    // SetRunningActionToLastState.
    m.FindAction("Made")->ResetState();
    m.StartAction("Made", nullptr);
    EXPECT_EQ(m.SetRunningActionToLastState(m.FindAction("Made")), 0);
    EXPECT_EQ(m.GetActionState("Made"), 2);
}

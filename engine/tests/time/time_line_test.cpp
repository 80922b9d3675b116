// Time-line editing: finding times, insertions with anchors, loops, moves,
// removals, relative-time changes, range queries and trace texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzErrors.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzTimeLine.h"
#include "time_fixtures.h"

using timetest::Obj;

namespace {

// Counts steps from Begin until the position matches, so p must be a position of this line. End
// matches none of them and gives -1.
int IndexOf(TimeLine& line, TimeEventPosition p) {
    int i = 0;
    for (TimeEventPosition q = line.Begin(); q != line.End(); ++q, ++i)
        if (q == p) return i;
    return -1;  // the end
}

// One digit an event, in list order: 0 script, 1 blocking script, 2 deactivation, 3 loop start, 4
// loop end. "03040" is a script, then a loop holding one script, then a script.
std::string Types(TimeLine& line) {
    std::string s;
    for (int i = 0; i < line.GetEventCount(); ++i) s += static_cast<char>('0' + line.GetEvent(i)->GetType());
    return s;
}

// Real scripts and a real parameter: the engine takes objects of their
// classes for what their classes say.
struct Scripts {
    // Tests declare Scripts before their time lines, so that the lines go first and the objects
    // whose ids their events carry are still there.
    QzBehavior& walk = *CreateQzBehavior("Walk");
    QzBehavior& run = *CreateQzBehavior("Run");
    QzParameterOut& again = *CreateQzParameterOut("Again", "Boolean");
    Scripts() = default;
    // A copy would refer to the same objects and destroy them a second time.
    Scripts(const Scripts&) = delete;
    Scripts& operator=(const Scripts&) = delete;
    ~Scripts() {
        for (QzObject* o :
             {static_cast<QzObject*>(&walk), static_cast<QzObject*>(&run), static_cast<QzObject*>(&again)})
            QzDestroyObject(o);
    }
};

}  // namespace

TEST(TimeLineEdit, FindingATime) {
    Scripts s;
    TimeLine line;
    line.InsertScriptEvent(s.walk.GetID(), 1000.0f);
    line.InsertBlockingScriptEvent(s.walk.GetID(), 2000.0f);
    line.InsertScriptEvent(s.walk.GetID(), 2500.0f);
    line.InsertScriptEvent(s.walk.GetID(), 4000.0f);
    struct Case {
        float t;
        int index;  // -1: the end
        float relative;
    };
    // The answer is the first event at or after t, and relative is t less the last anchor before
    // that event. The blocking event at 2000 is the anchor: 2000 itself still counts from the
    // line's start, while 2200 gives 200. Past the last event, 5000 gives the end and 3000.
    const Case cases[] = {{0, 0, 0},      {500, 0, 500},  {1000, 0, 1000}, {1500, 1, 1500}, {2000, 1, 2000},
                          {2200, 2, 200}, {2500, 2, 500}, {3999, 3, 1999}, {5000, -1, 3000}};
    for (const Case& c : cases) {
        float relative = -1;
        TimeEventPosition p = line.GetNextEvent(c.t, relative);
        EXPECT_EQ(IndexOf(line, p), c.index) << c.t;
        EXPECT_FLOAT_EQ(relative, c.relative) << c.t;
    }
    TimeLine empty;
    float relative = 0;
    EXPECT_EQ(empty.GetNextEvent(700.0f, relative), empty.End());
    EXPECT_EQ(relative, 700.0f);
    TimeLine anchored;
    anchored.InsertBlockingScriptEvent(s.walk.GetID(), 2000.0f);
    anchored.GetNextEvent(2600.0f, relative);
    EXPECT_EQ(relative, 600.0f);
    // From a given position.
    TimeEventPosition from = std::next(line.Begin(), 2);
    // The search starts at the event at 2500, so the one at 1000 is passed over for t = 100. The
    // anchor before the given position still counts: 9000 gives 9000 - 2000 = 7000.
    EXPECT_EQ(IndexOf(line, line.GetNextEventFrom(100.0f, relative, from)), 2);
    EXPECT_EQ(line.GetNextEventFrom(9000.0f, relative, from), line.End());
    EXPECT_FLOAT_EQ(relative, 7000.0f);
}

TEST(TimeLineEdit, AnAnchorRestartsTheRelativeTimesAfterIt) {
    Scripts s;
    TimeLine line;
    ASSERT_EQ(line.InsertScriptEvent(s.walk.GetID(), 1000.0f), QZ_OK);
    ASSERT_EQ(line.InsertScriptEvent(s.run.GetID(), 3000.0f), QZ_OK);
    EXPECT_EQ(line.GetEvent(1)->GetRelativeTime(), 3000.0f);
    // The blocking event goes in as an anchor between the two, so the event at 3000 keeps its line
    // time while its relative time falls from 3000 to 1000.
    ASSERT_EQ(line.InsertBlockingScriptEvent(s.walk.GetID(), 2000.0f), QZ_OK);
    EXPECT_EQ(Types(line), "010");
    struct Case {
        float relative, lineTime;
    };
    const Case expected[] = {{1000, 1000}, {2000, 2000}, {1000, 3000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(line.GetEvent(i)->GetRelativeTime(), expected[i].relative) << i;
        EXPECT_EQ(line.GetEvent(i)->GetLineTime(), expected[i].lineTime) << i;
    }
    // Inserted at an existing time: goes before it.
    line.InsertDeActivateScriptEvent(s.run.GetID(), 3000.0f);
    // The deactivation lands at index 2, in front of the script already at 3000, and counts from
    // the same anchor at 2000.
    EXPECT_EQ(Types(line), "0120");
    EXPECT_EQ(line.GetEvent(2)->GetRelativeTime(), 1000.0f);
    EXPECT_EQ(line.GetEventCount(), 4);
    EXPECT_EQ(line.GetEvent(4), nullptr);
    EXPECT_EQ(line.GetEvent(-1), nullptr);
}

TEST(TimeLineEdit, InsertionsRefuseMissingScriptsAndSynchros) {
    Scripts s;
    TimeSynchro meet("Meet");  // outlives the time line that uses it
    TimeLine line;
    EXPECT_EQ(line.InsertScriptEvent(0, 1.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(line.InsertBlockingScriptEvent(0, 1.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(line.InsertDeActivateScriptEvent(0, 1.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(line.InsertSynchroEvent(nullptr, 1.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(line.InsertSynchroEvent(&meet, 1.0f), QZ_OK);
    // A line may take part in a synchro once; the refused second event must leave the participant
    // count at 1.
    EXPECT_EQ(line.InsertSynchroEvent(&meet, 5.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(meet.GetParticipantCount(), 1);
    EXPECT_TRUE(meet.IsRegistered(&line));
    EXPECT_EQ(line.GetEventCount(), 1);
    // An unchecked id is taken as it is.
    EXPECT_EQ(line.InsertScriptEvent(987654, 2.0f), QZ_OK);
}

TEST(TimeLineEdit, EndLoopInsertion) {
    Scripts s;
    struct Case {
        const char* name;
        int parameter;  // 0: none, 1: existing, 2: unknown id
        float startAt, endAt;
        bool extraOpenLoop;  // another start loop between start and end
        QZERROR result;
    };
    const Case cases[] = {
        {"closes", 1, 1000, 2000, false, QZ_OK},
        {"no parameter", 0, 1000, 2000, false, QZERR_INVALIDPARAMETER},
        {"unknown parameter", 2, 1000, 2000, false, QZERR_INVALIDPARAMETER},
        {"end before start", 1, 1000, 500, false, QZERR_INVALIDPARAMETER},
        {"open loop between", 1, 1000, 2000, true, QZERR_INVALIDPARAMETER},
    };
    for (const Case& c : cases) {
        TimeLine line;
        line.InsertScriptEvent(s.walk.GetID(), 1500.0f);
        // The line owns the start loop, and a refused end loop deletes it. After a failure start
        // is dangling, so the else branch looks at the event count alone.
        TimeEventStartLoop* start = line.InsertStartLoopEvent(c.startAt);
        // An unclosed start at 1200 lies between 1000 and 2000; closing the loop around it would
        // let its own end fall outside.
        if (c.extraOpenLoop) line.InsertStartLoopEvent(1200.0f);
        int before = line.GetEventCount();
        QZ_ID parameter = c.parameter == 1 ? s.again.GetID() : c.parameter == 2 ? 424242 : 0;
        EXPECT_EQ(line.InsertEndLoopEvent(parameter, start, c.endAt), c.result) << c.name;
        if (c.result == QZ_OK) {
            EXPECT_EQ(line.GetEventCount(), before + 1) << c.name;
            EXPECT_NE(start->GetEndLoop(), nullptr);
            EXPECT_EQ(start->GetEndLoop()->GetStartLoop(), start);
        } else {
            EXPECT_EQ(line.GetEventCount(), before - 1) << c.name << ": the start loop is deleted";
        }
    }
}

TEST(TimeLineEdit, RemovingALoopEndRemovesBoth) {
    Scripts s;
    for (bool removeStart : {true, false}) {
        TimeLine line;
        line.InsertScriptEvent(s.walk.GetID(), 100.0f);
        TimeEventStartLoop* start = line.InsertStartLoopEvent(1000.0f);
        line.InsertScriptEvent(s.walk.GetID(), 1500.0f);
        ASSERT_EQ(line.InsertEndLoopEvent(s.again.GetID(), start, 2000.0f), QZ_OK);
        line.InsertScriptEvent(s.walk.GetID(), 2300.0f);
        EXPECT_EQ(line.GetEvent(4)->GetRelativeTime(), 300.0f);
        // Taking out either end takes out its partner, so no half loop is left.
        line.RemoveEvent(removeStart ? static_cast<TimeEvent*>(start) : start->GetEndLoop(), 1);
        EXPECT_EQ(Types(line), "000") << removeStart;
        // Removed anchors hand their relative times on.
        EXPECT_EQ(line.GetEvent(1)->GetRelativeTime(), 1500.0f);
        // Both loop ends were anchors. The script at 1500 counted 500 from the start and the one
        // at 2300 counted 300 from the end; with the loop gone both count from the line's start.
        EXPECT_EQ(line.GetEvent(2)->GetRelativeTime(), 2300.0f);
    }
    TimeLine line;
    line.RemoveEvent(nullptr, 1);
    EXPECT_EQ(line.GetEventCount(), 0);
}

TEST(TimeLineEdit, RemovingWithoutDeletingKeepsTheEventForReinsertion) {
    Scripts s;
    TimeLine line;
    line.InsertScriptEvent(s.walk.GetID(), 100.0f);
    line.InsertScriptEvent(s.walk.GetID(), 200.0f);
    TimeEvent* first = line.GetEvent(0);
    // The 0 unlinks the event without deleting it, so first stays a valid pointer until
    // InsertEvent puts it back.
    line.RemoveEvent(first, 0);
    EXPECT_FALSE(first->IsListed());
    EXPECT_EQ(line.GetEventCount(), 1);
    EXPECT_EQ(first->ChangeTime(50.0f), 0);  // not in the list
    line.InsertEvent(first, 300.0f);
    EXPECT_EQ(line.GetEvent(1), first);
    EXPECT_EQ(first->GetLineTime(), 300.0f);
}

TEST(TimeLineEdit, MovingEvents) {
    Scripts s;
    TimeLine line;
    line.InsertScriptEvent(s.walk.GetID(), 500.0f);
    TimeEventStartLoop* start = line.InsertStartLoopEvent(1000.0f);
    line.InsertScriptEvent(s.walk.GetID(), 1500.0f);
    ASSERT_EQ(line.InsertEndLoopEvent(s.again.GetID(), start, 2000.0f), QZ_OK);
    line.InsertScriptEvent(s.walk.GetID(), 3000.0f);
    TimeEvent* end = start->GetEndLoop();
    TimeEvent* first = line.GetEvent(0);
    TimeEvent* inner = line.GetEvent(2);
    struct Case {
        const char* name;
        TimeEvent* event;
        float t;
        QZERROR result;
        // Kept apart from result because QZ_OK does not mean that the event moved: a move that
        // would break a loop answers QZ_OK and leaves the event where it was.
        bool moves;
    };
    // The rows share one line and build on each other: the start moves to 1200 before the end is
    // tried at 900 and then moved to 2600. A time already taken, even the event's own, answers an
    // error.
    const Case cases[] = {
        {"null", nullptr, 10, QZERR_INVALIDPARAMETER, false},
        {"onto another", first, 1500, QZERR_INVALIDPARAMETER, false},
        {"onto itself", first, 500, QZERR_INVALIDPARAMETER, false},
        {"start past its end", start, 2500, QZ_OK, false},
        {"start onto a later time inside", start, 1200, QZ_OK, true},
        {"end before its start", end, 900, QZ_OK, false},
        {"end later", end, 2600, QZ_OK, true},
        {"plain event", inner, 1800, QZ_OK, true},
    };
    for (const Case& c : cases) {
        std::string before = Types(line);
        float was = c.event ? c.event->GetLineTime() : 0;
        // With 0 the move is tried but not made, so the same answer must come twice and the line
        // time hold in between.
        EXPECT_EQ(line.MoveEvent(c.event, c.t, 0), c.result) << c.name << " (test only)";
        if (c.event) {
            EXPECT_EQ(c.event->GetLineTime(), was) << c.name;
        }
        EXPECT_EQ(line.MoveEvent(c.event, c.t, 1), c.result) << c.name;
        if (!c.event) continue;
        EXPECT_EQ(c.event->GetLineTime(), c.moves ? c.t : was) << c.name;
        if (!c.moves) {
            EXPECT_EQ(Types(line), before) << c.name;
        }
    }
    EXPECT_EQ(Types(line), "03040");
    EXPECT_EQ(start->GetEndLoop(), end);
    EXPECT_EQ(static_cast<EndLoopTimeEvent*>(end)->GetStartLoop(), start);
}

TEST(TimeLineEdit, LoopsBetweenMustStayWhole) {
    Scripts s;
    TimeLine line;
    TimeEventStartLoop* outer = line.InsertStartLoopEvent(100.0f);
    TimeEventStartLoop* inner = line.InsertStartLoopEvent(200.0f);
    ASSERT_EQ(line.InsertEndLoopEvent(s.again.GetID(), inner, 300.0f), QZ_OK);
    ASSERT_EQ(line.InsertEndLoopEvent(s.again.GetID(), outer, 400.0f), QZ_OK);
    EXPECT_EQ(Types(line), "3344");
    // The outer start may not move into the inner loop, the inner end may
    // not leave the outer loop, the outer end may not enter the inner one.
    EXPECT_EQ(line.MoveEvent(outer, 250.0f, 1), QZ_OK);
    // At 250 the outer start would lie inside the inner loop, from 200 to 300, and cross it. The
    // refused move still answered QZ_OK, so the line time is what shows it.
    EXPECT_EQ(outer->GetLineTime(), 100.0f);
    EXPECT_EQ(line.MoveEvent(inner->GetEndLoop(), 450.0f, 1), QZ_OK);
    EXPECT_EQ(inner->GetEndLoop()->GetLineTime(), 300.0f);
    EXPECT_EQ(line.MoveEvent(outer->GetEndLoop(), 250.0f, 1), QZ_OK);
    EXPECT_EQ(outer->GetEndLoop()->GetLineTime(), 400.0f);
    // Whole moves are allowed.
    EXPECT_EQ(line.MoveEvent(outer->GetEndLoop(), 500.0f, 1), QZ_OK);
    EXPECT_EQ(outer->GetEndLoop()->GetLineTime(), 500.0f);
    EXPECT_EQ(line.MoveEvent(outer, 50.0f, 1), QZ_OK);
    EXPECT_EQ(outer->GetLineTime(), 50.0f);
}

TEST(TimeLineEdit, ChangingRelativeTimes) {
    Scripts s;
    TimeLine line;
    line.InsertScriptEvent(s.walk.GetID(), 1000.0f);
    line.InsertScriptEvent(s.walk.GetID(), 2000.0f);
    line.InsertBlockingScriptEvent(s.walk.GetID(), 3000.0f);
    line.InsertScriptEvent(s.walk.GetID(), 3500.0f);
    struct Case {
        const char* name;
        int index;
        float r;
        int done;
        float lineTime;  // of the changed event afterwards
    };
    // A new relative time must stay between the neighbours. 2100 would pass the event at 2000 and
    // 900 would fall behind the one at 1000, so both answer 0 and change nothing. The last event
    // counts from the anchor at 3000, so 100 puts it at 3100.
    const Case cases[] = {
        {"negative", 0, -1, 0, 1000},
        {"past the next", 0, 2100, 0, 1000},
        {"below the previous", 1, 900, 0, 2000},
        {"between", 1, 1500, 1, 1500},
        {"last after an anchor", 3, 100, 1, 3100},
    };
    for (const Case& c : cases) {
        TimeEvent* e = line.GetEvent(c.index);
        EXPECT_EQ(e->ChangeTime(c.r), c.done) << c.name;
        EXPECT_EQ(e->GetLineTime(), c.lineTime) << c.name;
    }
    // An anchor shifts everything after it by whole milliseconds.
    EXPECT_EQ(line.GetEvent(2)->ChangeTime(3250.6f), 1);
    EXPECT_FLOAT_EQ(line.GetEvent(2)->GetLineTime(), 3250.6f);
    // The anchor moved by 250.6, cut to 250, so the event after it goes from 3100 to 3350 and its
    // relative time stays 100.
    EXPECT_EQ(line.GetEvent(3)->GetLineTime(), 3350.0f);
    EXPECT_EQ(line.GetEvent(3)->GetRelativeTime(), 100.0f);
    // A shift past the int range of milliseconds moves them by the range's
    // end, never the other way.
    TimeLine far;
    far.InsertBlockingScriptEvent(s.walk.GetID(), 3000000000.0f);
    far.InsertScriptEvent(s.walk.GetID(), 3000000512.0f);
    EXPECT_EQ(far.GetEvent(0)->ChangeTime(1000.0f), 1);
    // The shift of 1000 - 3000000000 = -2999999000 ms does not fit an int and is held at
    // -2147483648, which leaves 852516864.
    EXPECT_EQ(far.GetEvent(1)->GetLineTime(), 852516864.0f);  // 3000000512 - 2^31
}

TEST(TimeLineEdit, RangeQueries) {
    Scripts s;
    TimeLine line;
    for (float t : {100.0f, 200.0f, 300.0f, 400.0f}) line.InsertScriptEvent(s.walk.GetID(), t);
    // The null entry checks that a query clears the list before it fills it.
    std::list<TimeEvent*> list{nullptr};
    struct Case {
        float from, to;
        int count;
    };
    // The range takes from but not to: 0 to 300 finds 100 and 200, 301 finds 300 as well, and 100
    // to 100 is empty.
    for (Case c : {Case{0, 300, 2}, Case{0, 301, 3}, Case{100, 100, 0}, Case{150, 1000, 3}, Case{500, 600, 0},
                   Case{250, 260, 0}}) {
        EXPECT_EQ(line.GetEventsInRange(c.from, c.to, list), c.count) << c.from << ".." << c.to;
        EXPECT_EQ(static_cast<int>(list.size()), c.count);
        if (c.count) {
            EXPECT_GE(list.front()->GetLineTime(), c.from);
        }
    }
    TimeEventPosition at = line.Begin();
    EXPECT_EQ(line.GetEventsInRangeFrom(0, 250, list, at), 2);
    // The position comes back at the first event not taken, the one at 300. The next call goes on
    // from there and finds just 300 and 400, although its range starts at 0.
    EXPECT_EQ(IndexOf(line, at), 2);
    EXPECT_EQ(line.GetEventsInRangeFrom(0, 1000, list, at), 2);
    EXPECT_EQ(at, line.End());
    EXPECT_EQ(line.GetEventsInRangeFrom(0, 1000, list, at), 0);
}

TEST(TimeLineEdit, TraceTexts) {
    Scripts s;
    QzBehavior* gone = CreateQzBehavior("Gone");
    // The id is kept after the object is destroyed, so that an event can name something that no
    // longer exists.
    QZ_ID goneId = gone->GetID();
    QzDestroyObject(gone);
    TimeSynchro meet("Meet");
    TimeLine line;
    line.InsertScriptEvent(s.walk.GetID(), 65432.0f);
    line.InsertBlockingScriptEvent(s.walk.GetID(), 70000.0f);
    line.InsertDeActivateScriptEvent(s.walk.GetID(), 75007.9f);  // relative 5007 after the anchor
    line.InsertScriptEvent(goneId, 76000.0f);
    TimeEventStartLoop* start = line.InsertStartLoopEvent(80000.0f);
    // This start lies past the first loop's end at 85000, so it is no open loop between and the
    // insertion below succeeds.
    TimeEventStartLoop* lonely = line.InsertStartLoopEvent(90000.0f);
    line.InsertEndLoopEvent(s.again.GetID(), start, 85000.0f);
    line.InsertSynchroEvent(&meet, 95000.0f);
    TimeEventSynchro unbound;
    struct Case {
        TimeEvent* event;
        const char* text;
    };
    // The texts show relative times, cut to whole milliseconds. 75007.9 after the anchor at 70000
    // is 5007.9, shown as 05.007, and the first loop start is 80000 - 70000 = 10 seconds. A loop
    // start shows its end's parameter, so the one without an end reads NA.
    const Case cases[] = {
        {line.GetEvent(0), "1:05.432 - Script [Walk]"},
        {line.GetEvent(1), "1:10.000 - Blocking Script [Walk]"},
        {line.GetEvent(2), "05.007 - DeActivate Script [Walk]"},
        {line.GetEvent(3), "06.000 - Script : NA"},
        {start, "10.000 - Start Loop : [Again]"},
        {start->GetEndLoop(), "05.000 - End Loop : [Again]"},
        {lonely, "05.000 - Start Loop : NA"},
        {line.GetEvent(7), "05.000 - Synchro: [Meet]"},
        {&unbound, "00.000 - Synchro : NA"},
    };
    for (const Case& c : cases) {
        char buffer[QZ_TIMEEVENT_DESCRIPTION_SIZE];
        int n = c.event->GetDescription(buffer);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
    // A long name is cut to the buffer.
    QzBehavior* longName = CreateQzBehavior(std::string(2000, 'x').c_str());
    TimeLine other;
    other.InsertScriptEvent(longName->GetID(), 1.0f);
    char small[16];
    // 16 bytes leave room for 15 characters and the terminator, and the answer is the length
    // written, not the full length.
    EXPECT_EQ(other.GetEvent(0)->GetDescription(small, sizeof small), 15);
    EXPECT_STREQ(small, "00.001 - Script");
    // A time past the int range of milliseconds reads as the range's end,
    // never as a negative time.
    for (float far : {2147483648.0f, 1e12f}) {
        TimeLine distant;
        distant.InsertScriptEvent(s.walk.GetID(), far);
        ASSERT_EQ(distant.GetEventCount(), 1);
        char buffer[QZ_TIMEEVENT_DESCRIPTION_SIZE];
        distant.GetEvent(0)->GetDescription(buffer);
        // 2147483647 ms is 35791 minutes, or 2147460000 ms, and 23647 ms more. Both times, 2^31
        // and far beyond it, give this text.
        EXPECT_STREQ(buffer, "35791:23.647 - Script [Walk]") << far;
    }
}

TEST(TimeLineEdit, EventTimeFormat) {
    struct Case {
        int ms;
        const char* text;
    };
    // The minutes show from 60000 ms on and are not padded, while seconds keep two digits and
    // milliseconds three: 65432 is 60000 + 5432, so 1:05.432.
    for (Case c : {Case{0, "00.000"}, Case{5007, "05.007"}, Case{59999, "59.999"}, Case{60000, "1:00.000"},
                   Case{65432, "1:05.432"}, Case{600001, "10:00.001"}}) {
        char buffer[32];
        FormatEventTime(buffer, sizeof buffer, c.ms);
        EXPECT_STREQ(buffer, c.text);
    }
}

// Lines made and freed in turn, as a time manager's are: every line alive
// keeps its own events, times and name, whatever place it was given.
TEST(TimeLineEdit, LinesMadeAndFreedInTurnKeepTheirOwnEvents) {
    Scripts s;
    std::vector<TimeLine*> lines;
    auto make = [&](int n) {
        auto* line = new TimeLine();
        for (int e = 1; e <= n % 5 + 1; ++e) line->InsertScriptEvent(s.walk.GetID(), 100.0f * e + n);
        line->SetName(("line " + std::to_string(n)).c_str());
        return line;
    };
    for (int n = 0; n < 100; ++n) lines.push_back(make(n));
    // Freeing every second line leaves gaps between living ones, which the next loop fills with
    // new lines numbered from 1000.
    for (int n = 0; n < 100; n += 2) {
        delete lines[static_cast<std::size_t>(n)];
        lines[static_cast<std::size_t>(n)] = nullptr;
    }
    for (int n = 0; n < 100; n += 2) lines[static_cast<std::size_t>(n)] = make(n + 1000);
    for (int i = 0; i < 100; ++i) {
        TimeLine* line = lines[static_cast<std::size_t>(i)];
        // Odd slots hold lines of the first round, even slots those of the second. As 1000 is a
        // multiple of 5, a slot has the same event count in both rounds; the name and first time,
        // 1104 instead of 104 in slot 4, tell the new line from the old.
        const int n = i % 2 ? i : i + 1000;
        EXPECT_EQ(std::string(line->GetName()), "line " + std::to_string(n));
        ASSERT_EQ(line->GetEventCount(), n % 5 + 1) << n;
        EXPECT_FLOAT_EQ(line->GetEvent(0)->GetLineTime(), 100.0f + static_cast<float>(n)) << n;
    }
    // The vector holds plain pointers, so the lines are freed by hand, before s destroys the
    // script their events name.
    for (TimeLine* line : lines) delete line;
}

// ZelkAngleCtrl: turns counted by dragging around the dial, the fields it
// fills, the notifications around each change, and typed values kept in
// the dragging form.
#include <cmath>
#include <string>

#include "controls/ZelkAngleCtrl.h"
#include "ctl_helpers.h"

namespace {

// Reads what the control keeps.
struct AngleProbe : ZelkAngleCtrl {
    float Angle() const { return m_angle; }
    float Turns() const { return m_turns; }
};

struct AngleFixture : ::testing::Test {
    ctl::Host host;
    AngleProbe angle;
    void SetUp() override {
        ASSERT_TRUE(angle.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 170, 60), &host, 44));
        ctl::MoveTo(host.m_hWnd, 390, 290);
    }
    HWND A() const { return angle.m_hWnd; }
    std::string Field(UINT id) {
        char buf[64] = {};
        ::GetWindowText(::GetDlgItem(A(), static_cast<int>(id)), buf, sizeof buf);
        return buf;
    }
    // The dial's point at `degrees` counter-clockwise from the right, 8 pixels out.
    static POINT OnCircle(double degrees) {
        double r = degrees * 3.14159265358979323846 / 180.0;
        return POINT{static_cast<LONG>(std::lround(130 + 8 * std::cos(r))),
                     static_cast<LONG>(std::lround(20 - 8 * std::sin(r)))};
    }
    // Presses at the first angle, moves through the others one by one, releases.
    void Turn(double from, double to, double step) {
        POINT p = OnCircle(from);
        ctl::MoveTo(A(), p.x, p.y);
        ctl::Button(A(), p.x, p.y, ctl::kLeft, true);
        for (double d = from; step > 0 ? d <= to : d >= to; d += step) {
            p = OnCircle(d);
            ctl::MoveTo(A(), p.x, p.y);
        }
        ctl::Button(A(), p.x, p.y, ctl::kLeft, false);
    }
};

}  // namespace

TEST_F(AngleFixture, FieldsAndLayout) {
    EXPECT_EQ(Field(ZelkAngleCtrl::kTurnsFieldId), "0");
    EXPECT_EQ(Field(ZelkAngleCtrl::kDegreesFieldId), "0");
    ctl::Paint(host.m_hWnd);
    EXPECT_LOOKS(A(), "angle-at-zero");
    struct Case {
        UINT id;
        CRect rect;
        int style;
    } fields[] = {{100, CRect(10, 10, 55, 24), ZelkEdit::kIntegerOrM},
                  {101, CRect(65, 10, 110, 24), ZelkEdit::kSignedFloat}};
    for (const Case& f : fields) {
        auto* field = static_cast<ZelkEdit*>(CWnd::FromHandlePermanent(::GetDlgItem(A(), static_cast<int>(f.id))));
        ASSERT_NE(field, nullptr);
        CRect r;
        field->GetWindowRect(&r);
        angle.ScreenToClient(&r);
        EXPECT_EQ(r, f.rect);
        EXPECT_EQ(field->GetEditStyle(), f.style);
        EXPECT_TRUE(field->GetStyle() & ES_CENTER);
        EXPECT_TRUE(field->GetStyle() & WS_VISIBLE) << "shown with the dial";
    }
    // The font reaches both fields.
    CFont font;
    font.CreatePointFont(100, "Arial");
    angle.SetFont(&font);
    for (UINT id : {100u, 101u})
        EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessage(::GetDlgItem(A(), static_cast<int>(id)), WM_GETFONT, 0, 0)),
                  font.GetSafeHandle());
}

TEST_F(AngleFixture, CirclesCountTurns) {
    Turn(-30, 370, 20);  // counter-clockwise, starting below the axis on the right
    EXPECT_EQ(Field(100), "1");
    EXPECT_EQ(angle.Turns(), 1.0f);
    EXPECT_EQ(Field(101), "7.13");  // the last point, (138, 19)
    ctl::ForgetClicks(host.m_hWnd);
    Turn(370, 10, -20);  // clockwise, once round
    EXPECT_EQ(Field(100), "0");
    EXPECT_EQ(angle.Turns(), 0.0f);
    ctl::ForgetClicks(host.m_hWnd);
    Turn(10, -330, -20);  // clockwise again, crossing once: below zero, the angle turns negative
    EXPECT_EQ(Field(100), "-1");
    EXPECT_LT(angle.Angle(), 0.0f);
    EXPECT_GE(angle.Angle(), -6.2832f);
    ctl::ForgetClicks(host.m_hWnd);
    Turn(-330, 30, 20);  // counter-clockwise back across the axis: below zero turns, one comes back
    EXPECT_EQ(Field(100), "0");
    EXPECT_EQ(angle.Turns(), 0.0f);
}

TEST_F(AngleFixture, EachChangeIsToldBeforeAndAfter) {
    Turn(0, 90, 30);
    // Three new angles after the first point's own: a pair each; refilling
    // the fields sends nothing back through the typing path.
    std::vector<UINT> expected;
    for (int i = 0; i < 3; ++i) {
        expected.push_back(16);
        expected.push_back(17);
    }
    EXPECT_EQ(host.Codes(), expected);
    for (const ctl::Note& n : host.notes) {
        EXPECT_EQ(n.wParam, 44u);
        EXPECT_EQ(n.from, A());
    }
    EXPECT_EQ(Field(101), "90");
    // The needle points straight up.
    angle.SetTextColor(RGB(0xFF, 0, 0));
    angle.Invalidate();
    ctl::Paint(host.m_hWnd);
    ctl::Shot s(A());
    // (90 degrees in single precision is a hair past straight up: the column truncates to 129)
    EXPECT_EQ(s.At(129, 12), RGB(0xFF, 0, 0));
    EXPECT_NE(s.At(137, 20), RGB(0xFF, 0, 0));
    EXPECT_LOOKS(A(), "angle-quarter-turn-red");
}

// Straight below the centre the needle crosses no axis: a move there from
// just above the axis on the right keeps the angle within the first turn.
TEST_F(AngleFixture, AMoveStraightBelowTheCentreCrossesNothing) {
    POINT from = OnCircle(10), below = OnCircle(270);
    ASSERT_EQ(below.x, 130);
    ctl::MoveTo(A(), from.x, from.y);
    ctl::Button(A(), from.x, from.y, ctl::kLeft, true);
    ctl::MoveTo(A(), below.x, below.y);
    EXPECT_EQ(Field(100), "0");
    EXPECT_EQ(Field(101), "270");
    // On to the lower left: still no crossing behind it, so no negative angle.
    POINT on = OnCircle(250);
    ctl::MoveTo(A(), on.x, on.y);
    ctl::Button(A(), on.x, on.y, ctl::kLeft, false);
    EXPECT_EQ(Field(100), "0");
    EXPECT_GT(std::stod(Field(101)), 180.0);
}

TEST_F(AngleFixture, MovingWithoutAPressOnTheDialChangesNothing) {
    ctl::MoveTo(A(), 132, 22);
    ctl::MoveTo(A(), 125, 15);
    ctl::MoveTo(A(), 60, 30);
    ctl::Button(A(), 60, 30, ctl::kLeft, true);  // pressed beside the dial
    ctl::MoveTo(A(), 130, 12);
    ctl::MoveTo(A(), 122, 20);
    ctl::Button(A(), 122, 20, ctl::kLeft, false);
    EXPECT_TRUE(host.notes.empty());
    EXPECT_EQ(angle.Angle(), 0.0f);
    EXPECT_EQ(Field(101), "0");
}

TEST_F(AngleFixture, TypedValuesKeepTheDraggingForm) {
    struct Case {
        const char* turns;
        const char* degrees;
        float angle, turnsKept;
        int notes;  // each field written is one change
    } cases[] = {
        {"2", "90", 90 * 0.017453292f, 2, 4},
        {"2", "450", 90 * 0.017453292f, 2, 0},  // within one turn: the same angle
        {"3", "450", 90 * 0.017453292f, 3, 2},  // the turns alone changed
        {"-1", "-45", -45 * 0.017453292f, -1, 4},
        {"", "-45", -45 * 0.017453292f, -1, 0},  // no number: kept
    };
    ctl::Paint(host.m_hWnd);
    for (const Case& c : cases) {
        host.notes.clear();
        ::SetWindowText(::GetDlgItem(A(), 100), c.turns);
        ::SetWindowText(::GetDlgItem(A(), 101), c.degrees);
        if (c.notes == 4 && c.angle > 0) {
            // The dial shows the typed angle at the next paint of what changed.
            ctl::PaintPending(host.m_hWnd);
            EXPECT_LOOKS(A(), "angle-typed-ninety-degrees");
        }
        EXPECT_FLOAT_EQ(angle.Angle(), c.angle) << c.turns << " " << c.degrees;
        EXPECT_EQ(angle.Turns(), c.turnsKept) << c.turns << " " << c.degrees;
        EXPECT_EQ(host.notes.size(), static_cast<size_t>(c.notes)) << c.turns << " " << c.degrees;
    }
    // A drag goes on from the typed state: one more counter-clockwise crossing adds to -1.
    ::SetWindowText(::GetDlgItem(A(), 100), "0");
    ::SetWindowText(::GetDlgItem(A(), 101), "350");
    ctl::ForgetClicks(host.m_hWnd);
    Turn(-30, 30, 20);
    EXPECT_EQ(angle.Turns(), 1.0f);
}

#include "ParamUiTest.h"

#include <algorithm>
#include <cstring>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WindowPictures.h"

namespace puitest {

Host::Host() {
    WinSetBackend(WinBackend::Headless);
    // The library registers its manager while it loads, before QzInit, as
    // in the authoring application's start.
    QzParseManagerDll((zelktest::BinDir() / "Managers").string().c_str());
    qztest::EngineOptions options;
    options.shown = true;
    options.width = 640;
    options.height = 480;
    options.startFlags = 1;  // no sound
    engine_ = std::make_unique<qztest::Engine>(options);
}

Host::~Host() = default;

QzParameterInterfaceManager* Host::Manager() const {
    return static_cast<QzParameterInterfaceManager*>(QzGetManagerByGuid(QZ_INTERFACEMANAGER_GUID));
}

// A negative index from the name lookup means an unknown type and becomes null, so callers such as
// Creator can test the pointer alone.
QZ_PARAMETER_TYPE* Type(const char* name) {
    QzParameterManager* pm = QzGetParameterManager();
    int t = pm->ParameterNameToType(name);
    return t < 0 ? nullptr : pm->GetParameterTypeDescription(t);
}

ParameterUIFunction Creator(const char* typeName) {
    QZ_PARAMETER_TYPE* t = Type(typeName);
    return t ? reinterpret_cast<ParameterUIFunction>(t->UIFunction) : nullptr;
}

QzParameterOut* NewParameter(const char* typeName, const char* name) { return CreateQzParameterOut(name, typeName); }

// Copies four raw bytes without checking the parameter's type, so `i` must name a local parameter
// holding at least that many.
std::int32_t LocalInt(QzBehavior* b, int i) {
    std::int32_t v = 0;
    std::memcpy(&v, b->GetLocalParameterReadDataPtr(i), 4);
    return v;
}

namespace {
const char kHostClass[] = "ParamUiPanelHost";
}  // namespace

PanelHost::PanelHost(HWND mainWindow, int x, int y, int width, int height) {
    // A window class stays registered for the whole process, and registering the same name twice
    // fails, so later hosts reuse the first registration.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = kHostClass;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClass(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowEx(0, kHostClass, "Panels", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height,
                           mainWindow, nullptr, nullptr, nullptr);
    // Set only after creation, so the messages sent during CreateWindowEx find no host in Proc and
    // fall through to DefWindowProc.
    SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

PanelHost::~PanelHost() {
    // Panels go first, while their parent and this object can still answer them; one that a test
    // has already destroyed is skipped.
    for (HWND p : panels)
        if (IsWindow(p)) DestroyWindow(p);
    DestroyWindow(hwnd_);
    if (ground_) DeleteObject(ground_);
}

void PanelHost::PaintControls(COLORREF ground) {
    // The host owns the brush it hands out in Proc, so the previous one is released before being
    // replaced.
    if (ground_) DeleteObject(ground_);
    ground_ = CreateSolidBrush(ground);
    groundColour_ = ground;
}

HWND PanelHost::Add(QzParameterOut* parameter) {
    ParameterUIFunction create = nullptr;
    if (parameter) {
        QZ_PARAMETER_TYPE* t = QzGetParameterManager()->GetParameterTypeDescription(parameter->GetType());
        if (t) create = reinterpret_cast<ParameterUIFunction>(t->UIFunction);
    }
    // Covers a null parameter, a type without a description and a type without a creation
    // function; nothing has been added to `panels` yet.
    if (!create) return nullptr;
    HWND panel = create(parameter, hwnd_, 0);
    if (!panel) return nullptr;
    SendMessage(panel, PPM_PREPARE, 0, 0);
    SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(parameter));
    // The panel must be in the list before Layout runs, or it would not be placed before it is
    // shown.
    panels.push_back(panel);
    Layout();
    ShowWindow(panel, SW_SHOW);
    WinPumpMessages();
    return panel;
}

void PanelHost::Layout() {
    int y = 0;
    for (HWND p : panels) {
        // Destroyed panels stay in the list but take no space: with heights 80, 50 and 30 and the
        // second one gone, the third is placed at y = 80.
        if (!IsWindow(p)) continue;
        RECT r = ClientRect(p);
        SetWindowPos(p, nullptr, 0, y, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        y += r.bottom;
    }
}

LRESULT CALLBACK PanelHost::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PanelHost*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (self) {
        if (message == PPM_CHANGED) {
            ++self->changed;
            self->lastChanged = reinterpret_cast<HWND>(wParam);
            // Sent, not posted, so the panel has applied its value by the time its change
            // notification returns.
            if (self->applyOnChange) SendMessage(self->lastChanged, PPM_APPLY, 0, 0);
            return 0;
        }
        // The range covers the Win32 colour messages, one per kind of control, which have
        // consecutive numbers.
        if (message == WM_CTLCOLOR || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)) {
            self->colourMessages.push_back(message);
            if (!self->ground_) return kColourAnswer;
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, self->groundColour_);
            return reinterpret_cast<LRESULT>(self->ground_);
        }
        if (message == PPM_PICK) {
            ++self->picksAsked;
            self->lastPickClass = static_cast<QZ_CLASSID>(lParam);
            return static_cast<LRESULT>(self->pickAnswer);
        }
        if (message == PPM_RELAYOUT) {
            ++self->relayouts;
            self->Layout();
            return 0;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::string Kept(const std::string& name) { return "paramui/tests/pictures/" + name + ".png"; }

::testing::AssertionResult Looks(HWND window, const std::string& name) {
    return zelktest::MatchesPicture(zelktest::PictureOf(window), Kept(name));
}

::testing::AssertionResult LooksWithout(HWND window, std::initializer_list<HWND> hidden, const std::string& name) {
    zelktest::Picture picture = zelktest::PictureOf(window);
    RECT whole{};
    GetWindowRect(window, &whole);
    for (HWND h : hidden) {
        RECT r{};
        if (!GetWindowRect(h, &r)) continue;
        // Screen coordinates become picture coordinates by subtracting the window's corner, then
        // are clipped to the picture. With the window's top at 50 and a hidden one from 40 to 70,
        // rows 0 to 19 are filled.
        for (int y = std::max(0, static_cast<int>(r.top - whole.top));
             y < std::min(picture.height, static_cast<int>(r.bottom - whole.top)); ++y)
            for (int x = std::max(0, static_cast<int>(r.left - whole.left));
                 x < std::min(picture.width, static_cast<int>(r.right - whole.left)); ++x)
                picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                               static_cast<std::size_t>(x)] = 0xFF00FFu;
    }
    return zelktest::MatchesPicture(picture, Kept(name));
}

void Repaint(HWND window) {
    // RDW_UPDATENOW paints before the call returns, so a picture taken next shows the current
    // state.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

std::string Text(HWND dialog, int id) {
    char buffer[512] = {};
    // Longer texts are cut to 511 characters plus the terminator.
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

void SetText(HWND dialog, int id, const char* text) { SetDlgItemText(dialog, id, text); }

RECT ClientRect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

SIZE WindowSize(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void Click(HWND hwnd, int x, int y, int button) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    // The pointer moves first without a button; press and release are then pumped separately, so
    // the control handles the press before the release is injected.
    WinInjectMouse(p.x, p.y, 0, false);
    WinInjectMouse(p.x, p.y, button, true);
    WinPumpMessages();
    WinInjectMouse(p.x, p.y, button, false);
    WinPumpMessages();
}

void ClickCentre(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    RECT r = ClientRect(control);
    Click(control, r.right / 2, r.bottom / 2);
}

void Key(int vk) {
    WinInjectKey(vk, true);
    WinPumpMessages();
    WinInjectKey(vk, false);
    WinPumpMessages();
}

void TypeText(const char* text) {
    for (const char* c = text; *c; ++c) {
        char ch = *c;
        // Digits and capital letters equal their virtual key codes, so 'a' is sent as 'A' (65).
        // Unmapped, '.' and '-' would arrive as the Delete and Insert keys. Shift is never
        // pressed, so 'A' and 'a' send the same key.
        int vk = static_cast<unsigned char>(ch);
        if (ch >= 'a' && ch <= 'z') vk = ch - 'a' + 'A';
        if (ch == '.') vk = VK_OEM_PERIOD;
        if (ch == '-') vk = VK_OEM_MINUS;
        Key(vk);
    }
}

void Pump() { WinPumpMessages(); }

std::vector<unsigned char> BitmapBytes(HBITMAP bitmap) {
    BITMAP info{};
    std::vector<unsigned char> out;
    if (!bitmap || !GetObject(bitmap, sizeof info, &info)) return out;
    // The size counts whole stored rows, including any padding at their ends.
    out.resize(static_cast<std::size_t>(info.bmWidthBytes) * static_cast<std::size_t>(info.bmHeight));
    GetBitmapBits(bitmap, static_cast<LONG>(out.size()), out.data());
    return out;
}

}  // namespace puitest

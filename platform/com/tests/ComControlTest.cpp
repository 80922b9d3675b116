// A control module registered in a private registry, its control made
// through CoCreateInstance and embedded in a window as a container embeds
// it: dispatch calls, the client site's page address, persistence, drawing
// for the container, the property frame and the module's lifetime.
#include <gtest/gtest.h>

#include <set>

#include "TestControl.h"
#include "com/afxctl.h"
#include "com/comreg.h"
#include "com/hostsite.h"
#include "sys/module.h"
#include "win/winmodal.h"
#include "zelktest/PrivateRegistry.h"

namespace {

using RegisterFn = HRESULT (*)();

// Gives each test a loaded and registered control module and a visible host window to embed the
// control in. SetUp picks the headless backend before it creates a window, then calls the module's
// own DllRegisterServer, so Create can find the class through the registry like an ordinary
// client. Tests drive the control through Call and Ask and own what these return: interface
// pointers need a Release, and string results go through Text, which frees them. Many tests end by
// checking that the last Release returns 0, so a reference leaked along the way shows up as a
// failure.
class ComControl : public ::testing::Test {
protected:
    void SetUp() override {
        WinSetBackend(WinBackend::Headless);
        module_ = LoadLibraryA(TEST_CONTROL_PATH);
        ASSERT_NE(module_, nullptr);
        auto reg = reinterpret_cast<RegisterFn>(GetProcAddress(module_, "DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ComTestHost";
        RegisterClass(&wc);
        host_ = CreateWindowEx(0, "ComTestHost", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(host_, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT in SetUp has failed, so the window may never have been
        // made.
        if (host_) DestroyWindow(host_);
    }
    // The caller owns the one reference returned. A failure is recorded without ending the test,
    // so callers that go on to use the pointer check it for null first.
    IDispatch* Create() {
        IDispatch* d = nullptr;
        EXPECT_EQ(CoCreateInstance(kTestControlClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&d)),
                  S_OK);
        return d;
    }
    static VARIANT Call(IDispatch* d, DISPID id, std::vector<VARIANT> args = {}, WORD flags = DISPATCH_METHOD) {
        // DISPPARAMS lists arguments last to first. A call written as {10, "4"} is passed as "4",
        // 10, which lets tests keep the natural order.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS p{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(d->Invoke(id, GUID_NULL, 0, flags, &p, &r, nullptr, nullptr), S_OK) << id;
        // The reversed array holds shallow copies of the same strings, so only args is cleared;
        // clearing both would free each string twice.
        for (VARIANT& v : args) VariantClear(&v);
        return r;
    }
    // Takes over a string result and frees it, so the variant passed in must hold a BSTR and must
    // not be used again.
    static std::string Text(VARIANT v) {
        std::string s = zcom::BstrText(v.bstrVal);
        VariantClear(&v);
        return s;
    }
    // A successful query adds a reference that the caller has to release. A failed one is reported
    // but does not stop the test.
    template <class I>
    static I* Ask(IUnknown* u, const IID& iid) {
        I* i = nullptr;
        EXPECT_EQ(u->QueryInterface(iid, reinterpret_cast<void**>(&i)), S_OK);
        return i;
    }

    // As a member it is constructed before SetUp runs, so it is already there when the module
    // registers itself.
    zelktest::PrivateRegistry registry_;
    HMODULE module_ = nullptr;
    HWND host_ = nullptr;
};

// Compares the keys written by DllRegisterServer with the expected text, then unregisters and
// checks that the top keys are gone. The MiscStatus\1 text "131473" is 0x20191 in decimal, the
// same number GetMiscStatus must return for DVASPECT_CONTENT in the embedding test.
TEST_F(ComControl, RegistrationWritesTheClassProgIdAndTypeLibraryAndUnregistrationRemovesThem) {
    const std::string cls = "CLSID\\" + zcom::GuidToString(kTestControlClsid);
    const std::string page = "CLSID\\" + zcom::GuidToString(kTestPageClsid);
    const std::pair<std::string, std::string> values[] = {
        {cls, "Test Control"},
        {cls + "\\InProcServer32", TEST_CONTROL_PATH},
        {cls + "\\ProgID", kTestProgId},
        {cls + "\\ToolboxBitmap32", std::string(TEST_CONTROL_PATH) + ", 1"},
        {cls + "\\MiscStatus", "0"},
        {cls + "\\MiscStatus\\1", "131473"},
        {cls + "\\TypeLib", zcom::GuidToString(kTestLibid)},
        {cls + "\\Version", "1.0"},
        {std::string(kTestProgId) + "\\CLSID", zcom::GuidToString(kTestControlClsid)},
        {page, "Test Control Page"},
        {page + "\\InProcServer32", TEST_CONTROL_PATH},
    };
    for (const auto& [key, text] : values) EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, key, nullptr), text) << key;
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, cls + "\\InProcServer32", "ThreadingModel"), "Apartment");
    EXPECT_TRUE(zcom::KeyExists(HKEY_CLASSES_ROOT, cls + "\\Control"));

    CLSID byName{};
    ASSERT_EQ(CLSIDFromProgID(u"ZelkTests.TestControl", &byName), S_OK);
    EXPECT_EQ(byName, kTestControlClsid);

    auto unreg = reinterpret_cast<RegisterFn>(GetProcAddress(module_, "DllUnregisterServer"));
    ASSERT_EQ(unreg(), S_OK);
    for (const std::string& gone : {cls, page, std::string(kTestProgId), "TypeLib\\" + zcom::GuidToString(kTestLibid),
                                    "Interface\\" + zcom::GuidToString(kTestDispatchIid)})
        EXPECT_FALSE(zcom::KeyExists(HKEY_CLASSES_ROOT, gone)) << gone;
    IDispatch* d = nullptr;
    // The module is still loaded at this point, but creation looks up InProcServer32 in the
    // registry first and finds no path, so it fails before reaching the module.
    EXPECT_EQ(
        CoCreateInstance(kTestControlClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d)),
        REGDB_E_CLASSNOTREG);
}

// DllCanUnloadNow must say S_FALSE while an object or a server lock exists. Both objects are made
// before the start count is read, so a value of 1 shows that the second creation did not start the
// module again.
TEST_F(ComControl, TheModuleStartsOnceAndUnloadsOnlyWithoutObjects) {
    using CanUnload = HRESULT (*)();
    auto canUnload = reinterpret_cast<CanUnload>(GetProcAddress(module_, "DllCanUnloadNow"));
    IDispatch* a = Create();
    IDispatch* b = Create();
    ASSERT_TRUE(a && b);
    VARIANT starts = Call(a, kDispStarts);
    EXPECT_EQ(starts.lVal, 1);
    EXPECT_EQ(canUnload(), S_FALSE);
    a->Release();
    EXPECT_EQ(canUnload(), S_FALSE);
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK);
    IClassFactory* f = nullptr;
    ASSERT_EQ(CoGetClassObject(kTestControlClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&f)),
              S_OK);
    f->LockServer(TRUE);
    EXPECT_EQ(canUnload(), S_FALSE);
    f->LockServer(FALSE);
    // The class object f is still held here and S_OK is expected all the same: a reference to the
    // factory does not keep the module, only LockServer does.
    EXPECT_EQ(canUnload(), S_OK);
    void* agg = nullptr;
    // Any non-null outer will do to ask for aggregation, so the factory's own pointer is used for
    // it.
    EXPECT_EQ(f->CreateInstance(reinterpret_cast<IUnknown*>(f), IID_IUnknown, &agg), CLASS_E_NOAGGREGATION);
    f->Release();
}

// COM compares objects by their IUnknown pointer, so a query for IID_IUnknown must give the same
// address from whichever interface it starts. Every pointer obtained is released again, which is
// why the final Release can be expected to return 0.
TEST_F(ComControl, InterfacesOfTheControlShareOneIdentity) {
    IDispatch* d = Create();
    ASSERT_NE(d, nullptr);
    IUnknown* identity = Ask<IUnknown>(d, IID_IUnknown);
    for (const IID* iid : {&IID_IOleObject, &IID_IPersistPropertyBag, &IID_IPersist, &IID_ISpecifyPropertyPages,
                           &IID_IViewObject, &kTestDispatchIid}) {
        IUnknown* i = Ask<IUnknown>(d, *iid);
        ASSERT_NE(i, nullptr);
        IUnknown* back = Ask<IUnknown>(i, IID_IUnknown);
        EXPECT_EQ(back, identity) << zcom::GuidToString(*iid);
        back->Release();
        i->Release();
    }
    // Starts as a non-null value so that the check below proves the failed query wrote null.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(d->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    identity->Release();
    EXPECT_EQ(d->Release(), 0u);
}

TEST_F(ComControl, ScriptCallsByIdAndName) {
    IDispatch* d = Create();
    ASSERT_NE(d, nullptr);
    // Subtraction shows the argument order: 10 - 4 is 6, while swapped arguments would give -6.
    // Passing "4" as text also makes the control convert it to a number.
    VARIANT r = Call(d, kDispSubtract, {zcom::MakeLong(10), zcom::MakeString("4")});
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 6);
    EXPECT_EQ(Text(Call(d, kDispJoin, {zcom::MakeString("a"), zcom::MakeString("b")})), "a|b");
    VARIANT n = Call(d, kDispNot, {zcom::MakeLong(0)});
    EXPECT_EQ(n.boolVal, VARIANT_TRUE);
    std::u16string name = u"join";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, kDispJoin);
    // Starts at 9 so that the expected 0 can only come from the call.
    UINT count = 9;
    EXPECT_EQ(d->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    d->Release();
}

// Follows the control through a container's steps: set the site, activate, close, show again, let
// go. The page address is empty before the site is set and comes from the site afterwards.
TEST_F(ComControl, EmbeddedItMakesItsWindowAndReadsThePageAddressThroughItsSite) {
    IDispatch* d = Create();
    ASSERT_NE(d, nullptr);
    IOleObject* o = Ask<IOleObject>(d, IID_IOleObject);
    DWORD misc = 0;
    EXPECT_EQ(o->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    EXPECT_EQ(misc, 0x20191u);
    EXPECT_EQ(Text(Call(d, kDispPageUrl)), "");
    auto* site = new zcom::CPageSite("http://h/p/page.html");
    ASSERT_EQ(o->SetClientSite(site), S_OK);
    EXPECT_EQ(Text(Call(d, kDispPageUrl)), "http://h/p/page.html");

    RECT r{10, 20, 110, 70};
    // In-place activation needs a parent window, so a null one must be refused before the same
    // call is made with the host.
    EXPECT_EQ(o->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, nullptr, &r), E_INVALIDARG);
    ASSERT_EQ(o->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, host_, &r), S_OK);
    HWND child = GetWindow(host_, GW_CHILD);
    ASSERT_NE(child, nullptr);
    RECT client{};
    GetClientRect(child, &client);
    // The rectangle's corners (10, 20) and (110, 70) make a child 100 wide and 50 high.
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 50);
    // The value 11 is 1 + 2 + 8, for CS_VREDRAW, CS_HREDRAW and CS_DBLCLKS.
    EXPECT_EQ(Call(d, kDispWindowClassStyle).lVal, 11) << "vertical and horizontal redraw and double clicks";
    EXPECT_EQ(GetClassLongPtr(child, GCLP_HCURSOR), 0u);
    EXPECT_EQ(GetClassLongPtr(child, GCLP_HBRBACKGROUND), 0u);

    EXPECT_EQ(o->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_FALSE(IsWindow(child));
    // Closing destroys the window but not the control, so a later show must make a new one; the
    // child handle has to be fetched again.
    ASSERT_EQ(o->DoVerb(OLEIVERB_SHOW, nullptr, site, 0, host_, &r), S_OK);
    child = GetWindow(host_, GW_CHILD);
    EXPECT_TRUE(IsWindow(child));
    // The control holds a reference to its site until told otherwise. Without this call the
    // Release of site below would not reach 0.
    o->SetClientSite(nullptr);
    o->Release();
    EXPECT_EQ(site->Release(), 0u) << "the control let go of its site";
    EXPECT_EQ(d->Release(), 0u);
    EXPECT_FALSE(IsWindow(child)) << "the last reference takes the window";
}

// Runs a full round: InitNew sets the defaults, Load replaces them from one bag and Save writes
// them to a second, empty bag. Saving to a separate bag proves the values came from the control.
// The count travels as the text "41" and is read back as a number.
TEST_F(ComControl, PersistenceThroughPropertyBags) {
    IDispatch* d = Create();
    auto* persist = Ask<IPersistPropertyBag>(d, IID_IPersistPropertyBag);
    CLSID c{};
    EXPECT_EQ(persist->GetClassID(&c), S_OK);
    EXPECT_EQ(c, kTestControlClsid);
    ASSERT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(Text(Call(d, kDispCaption, {}, DISPATCH_PROPERTYGET)), "none");
    auto* bag = new zcom::CParameterBag();
    bag->Set("Caption", "from the page");
    bag->Set("Count", "41");
    ASSERT_EQ(persist->Load(bag, nullptr), S_OK);
    EXPECT_EQ(Text(Call(d, kDispCaption, {}, DISPATCH_PROPERTYGET)), "from the page");
    EXPECT_EQ(Call(d, kDispCount, {}, DISPATCH_PROPERTYGET).lVal, 41);
    auto* out = new zcom::CParameterBag();
    ASSERT_EQ(persist->Save(out, TRUE, FALSE), S_OK);
    EXPECT_EQ(out->Get("Caption"), "from the page");
    EXPECT_EQ(out->Get("Count"), "41");
    EXPECT_EQ(out->Get("_Version"), "65536");
    bag->Release();
    out->Release();
    persist->Release();
    d->Release();
}

// The bitmap is painted white and the control is told to fill only the square from 5 to 15. Pixel
// (10, 10) lies inside and must be red; (2, 2) lies outside and must stay white, so drawing beyond
// the bounds would be caught.
TEST_F(ComControl, TheContainerHasItDrawIntoItsOwnDeviceContext) {
    IDispatch* d = Create();
    auto* view = Ask<IViewObject>(d, IID_IViewObject);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECTL bounds{5, 5, 15, 15};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));
    // An aspect other than DVASPECT_CONTENT must be refused.
    EXPECT_NE(view->Draw(2, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    // A bitmap cannot be deleted while selected into a device context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    view->Release();
    d->Release();
}

TEST_F(ComControl, ThePropertiesVerbOpensItsPagesInAFrameAndOkAppliesThem) {
    IDispatch* d = Create();
    IOleObject* o = Ask<IOleObject>(d, IID_IOleObject);
    auto* pages = Ask<ISpecifyPropertyPages>(d, IID_ISpecifyPropertyPages);
    CAUUID ids{};
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    ASSERT_EQ(ids.cElems, 1u);
    EXPECT_EQ(ids.pElems[0], kTestPageClsid);
    // GetPages allocates the array for its caller, who has to free it with CoTaskMemFree.
    CoTaskMemFree(ids.pElems);
    pages->Release();

    std::string caption;
    bool pageShown = false;
    // The frame is modal, so this script must be set before DoVerb: it inspects the dialog from
    // inside the call and closes it with OK. States other than a dialog are declined with FALSE.
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog) return FALSE;
        char text[128] = {};
        GetWindowText(s.window, text, sizeof text);
        caption = text;
        HWND page = FindWindowEx(s.window, nullptr, "STATIC", "Test page");
        pageShown = page && IsWindowVisible(page);
        // Posting instead of sending lets the script return before the dialog handles OK and
        // starts to close.
        PostMessage(s.window, WM_COMMAND, IDOK, 0);
        return TRUE;
    });
    EXPECT_EQ(o->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, host_, nullptr), S_OK);
    // The script captures local variables by reference, so it is removed before they go out of
    // scope.
    WinSetModalScript({});
    EXPECT_EQ(caption, "Test Control Properties");
    EXPECT_TRUE(pageShown);
    // The caption has changed to "applied" without the test setting it, which shows that OK made
    // the page write to the control.
    EXPECT_EQ(Text(Call(d, kDispCaption, {}, DISPATCH_PROPERTYGET)), "applied");
    o->Release();
    EXPECT_EQ(d->Release(), 0u) << "the frame let go of the control";
}

}  // namespace

// Identifiers, strings, variants, QueryInterface tables, dispatch tables,
// the property exchange, type library and category registration.
#include <gtest/gtest.h>

#include <cstring>

#include "com/afxctl.h"
#include "com/comcat.h"
#include "com/comreg.h"
#include "com/hostsite.h"
#include "com/qitab.h"
#include "zelktest/PrivateRegistry.h"

namespace {

// Output is upper-case text inside braces, while the parser also takes lower-case digits, so the
// round trip goes through a different spelling than the one printed.
TEST(ComGuids, TextFormsRoundTripAndBadTextIsRefused) {
    const GUID g{0x9F3B6A23, 0x4C71, 0x4D2E, {0xA8, 0xB5, 0x3E, 0x6F, 0x1C, 0x07, 0xD9, 0x12}};
    EXPECT_EQ(zcom::GuidToString(g), "{9F3B6A23-4C71-4D2E-A8B5-3E6F1C07D912}");
    GUID back{};
    ASSERT_TRUE(zcom::GuidFromString("{9f3b6a23-4c71-4d2e-a8b5-3e6f1c07d912}", &back));
    EXPECT_EQ(back, g);
    // The text form needs 39 units: 2 braces, 32 hex digits, 4 hyphens and the terminating zero.
    // StringFromGUID2 returns that count with the zero included, or 0 when the buffer is one unit
    // short.
    OLECHAR wide[39];
    EXPECT_EQ(StringFromGUID2(g, wide, 39), 39);
    EXPECT_EQ(StringFromGUID2(g, wide, 38), 0);
    CLSID c{};
    // This reads what the 39-unit call wrote, so the refused 38-unit call before it must leave the
    // buffer's text usable.
    EXPECT_EQ(CLSIDFromString(wide, &c), S_OK);
    EXPECT_EQ(c, g);
    // In order: no text, no braces, a last group one digit short, an X in place of the third
    // hyphen, and a G that is no hex digit. Each goes through both parsers, which have to agree.
    for (const char* bad : {"", "9F3B6A23-4C71-4D2E-A8B5-3E6F1C07D912", "{9F3B6A23-4C71-4D2E-A8B5-3E6F1C07D91}",
                            "{9F3B6A23-4C71-4D2EXA8B5-3E6F1C07D912}", "{9F3B6A23-4C71-4D2E-A8B5-3E6F1C07D91G}"}) {
        EXPECT_FALSE(zcom::GuidFromString(bad, &back)) << bad;
        std::u16string w = zcom::Widen(bad);
        EXPECT_EQ(CLSIDFromString(w.c_str(), &c), CO_E_CLASSSTRING) << bad;
    }
}

TEST(ComStrings, BstrKeepsItsLengthAndNarrowsBack) {
    BSTR s = zcom::AllocString("Zelk \xC3\xA9t\xC3\xA9");  // UTF-8 "Zelk été"
    ASSERT_NE(s, nullptr);
    // Lengths count UTF-16 units, not UTF-8 bytes: the 10 source bytes become 8 units, as each é
    // shrinks from two bytes to one unit, and 8 units take 16 bytes.
    EXPECT_EQ(SysStringLen(s), 8u);
    EXPECT_EQ(SysStringByteLen(s), 16u);
    // The terminating zero lies just past the counted length and is not part of it.
    EXPECT_EQ(s[8], 0);
    EXPECT_EQ(zcom::BstrText(s), "Zelk \xC3\xA9t\xC3\xA9");
    SysFreeString(s);
    const OLECHAR withZero[] = {u'a', 0, u'b'};
    BSTR z = SysAllocStringLen(withZero, 3);
    EXPECT_EQ(SysStringLen(z), 3u);
    // A BSTR carries its length, so the zero in the middle must survive. The expected string needs
    // its explicit 3 as well, since a plain literal would end after the first letter.
    EXPECT_EQ(zcom::BstrText(z), std::string("a\0b", 3));
    SysFreeString(z);
    // A null BSTR stands for the empty string, so both helpers must take it.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(zcom::BstrText(nullptr), "");
    // Long enough to show a conversion that cuts text at some fixed buffer size.
    std::string big(10000, 'x');
    BSTR b = zcom::AllocString(big.c_str());
    EXPECT_EQ(zcom::BstrText(b), big);
    SysFreeString(b);
}

TEST(ComVariants, ConversionsBetweenKinds) {
    struct Case {
        VARIANT from;
        VARTYPE to;
        HRESULT hr;
        LONG asLong;
        const char* asText;
    };
    // The overflow row exceeds the 32-bit maximum of 2147483647. VARIANT_TRUE is -1, not 1, which
    // is why a true BOOL becomes the number -1 and why 5 as a BOOL is compared with -1.
    const Case cases[] = {
        {zcom::MakeString("12"), VT_I4, S_OK, 12, nullptr},
        {zcom::MakeString(" -7 "), VT_I4, S_OK, -7, nullptr},
        {zcom::MakeString("abc"), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
        {zcom::MakeString("99999999999"), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
        {zcom::MakeString("TRUE"), VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        {zcom::MakeString("false"), VT_BOOL, S_OK, VARIANT_FALSE, nullptr},
        {zcom::MakeString("-1"), VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        {zcom::MakeString("0"), VT_BOOL, S_OK, VARIANT_FALSE, nullptr},
        {zcom::MakeLong(5), VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        {zcom::MakeBool(true), VT_I4, S_OK, -1, nullptr},
        {zcom::MakeLong(42), VT_BSTR, S_OK, 0, "42"},
        {zcom::MakeBool(false), VT_BSTR, S_OK, 0, "False"},
        {zcom::MakeBool(true), VT_BSTR, S_OK, 0, "True"},
    };
    for (const Case& c : cases) {
        // This copies the structure, not the string it points to. The VariantClear of this copy
        // below frees the table's string too, so a row must not be read again after its turn.
        VARIANT from = c.from;
        VARIANT to;
        // VariantChangeType clears its destination before writing, so an unset type field could
        // make it free a stray pointer.
        VariantInit(&to);
        EXPECT_EQ(VariantChangeType(&to, &from, 0, c.to), c.hr) << zcom::BstrText(from.bstrVal) << " " << from.lVal;
        if (c.hr == S_OK) {
            EXPECT_EQ(to.vt, c.to);
            // The expected text, when given, picks the string comparison. Otherwise the target
            // type decides which member of the union is valid to read.
            if (c.asText)
                EXPECT_EQ(zcom::BstrText(to.bstrVal), c.asText);
            else if (c.to == VT_BOOL)
                EXPECT_EQ(to.boolVal, c.asLong);
            else
                EXPECT_EQ(to.lVal, c.asLong);
        } else {
            // A failed conversion must leave nothing in the destination, neither a half-made value
            // nor the source type.
            EXPECT_EQ(to.vt, VT_EMPTY);
        }
        VariantClear(&to);
        VariantClear(&from);
    }
}

TEST(ComQueryInterface, TheTableAnswersItsInterfacesAndNothingElse) {
    // The new object starts with one reference, owned by the test. The counts checked further down
    // rest on that.
    auto* site = new zcom::CPageSite("http://h/p/page.html");
    IUnknown* identity = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    struct Case {
        const IID* iid;
        bool answered;
    };
    const Case cases[] = {{&IID_IOleClientSite, true}, {&IID_IOleContainer, true}, {&IID_IParseDisplayName, true},
                          {&IID_IHTMLDocument2, true}, {&IID_IDispatch, true},     {&IID_IOleObject, false},
                          {&IID_IPropertyBag, false},  {&IID_IClassFactory, false}};
    for (const Case& c : cases) {
        // A non-null start value makes the null check after a refusal meaningful: the call itself
        // must have cleared the pointer.
        void* p = reinterpret_cast<void*>(1);
        HRESULT hr = site->QueryInterface(*c.iid, &p);
        if (!c.answered) {
            EXPECT_EQ(hr, E_NOINTERFACE) << zcom::GuidToString(*c.iid);
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_EQ(hr, S_OK) << zcom::GuidToString(*c.iid);
        auto* i = static_cast<IUnknown*>(p);
        // COM compares objects by their IUnknown pointer, so asking through any answered interface
        // must lead back to the same address, even where the interface pointers themselves differ.
        IUnknown* same = nullptr;
        ASSERT_EQ(i->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&same)), S_OK);
        EXPECT_EQ(same, identity) << "one identity from every interface";
        same->Release();
        i->Release();
    }
    EXPECT_EQ(site->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    identity->Release();
    // Creation gave one reference and the identity pointer's has just been returned, so 2 here
    // proves that neither the answered nor the refused queries left a reference behind.
    EXPECT_EQ(site->AddRef(), 2u);
    EXPECT_EQ(site->Release(), 1u);
    // A container that is no page document.
    auto* plain = new zcom::CPageSite("");
    void* doc = nullptr;
    // The same class answered this interface above; here the empty address makes it refuse.
    EXPECT_EQ(plain->QueryInterface(IID_IHTMLDocument2, &doc), E_NOINTERFACE);
    EXPECT_EQ(doc, nullptr);
    plain->Release();
    EXPECT_EQ(site->Release(), 0u);
}

// Walks the route a control takes from its client site to the page address: site, container,
// document, URL. The container and the document each arrive with a reference of their own and the
// URL as a string the caller frees, so the final count of 0 shows that the walk was balanced.
TEST(ComPageSite, TheContainerIsTheDocumentGivingThePageAddress) {
    auto* site = new zcom::CPageSite("http://h/p/page.html");
    IOleContainer* container = nullptr;
    ASSERT_EQ(site->GetContainer(&container), S_OK);
    IHTMLDocument2* document = nullptr;
    ASSERT_EQ(container->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document)), S_OK);
    BSTR url = nullptr;
    ASSERT_EQ(document->get_URL(&url), S_OK);
    EXPECT_EQ(zcom::BstrText(url), "http://h/p/page.html");
    SysFreeString(url);
    document->Release();
    container->Release();
    EXPECT_EQ(site->Release(), 0u);
}

// ---------------------------------------------------------------- dispatch tables

struct Calls {
    // A handler adds a line when it runs, so an unchanged size shows that a refused call never
    // reached it.
    std::vector<std::string> log;
    LONG value = 3;
};

// The handlers keep a reference to the given Calls, which therefore has to outlive the returned
// map.
CDispatchMap MakeMap(Calls& calls) {
    CDispatchMap m;
    m.AddMethod(4, "Load", VT_BOOL, {VT_BSTR}, [&calls](const DispArgs& a, VARIANT* r) {
        calls.log.push_back("Load " + a.Text(0));
        *r = zcom::MakeBool(true);
    });
    // Handlers index arguments in declaration order and read them as the declared types. The log
    // line spells out all three, so a swapped or unconverted argument shows up in the text.
    m.AddMethod(14, "LaunchObjectScript", VT_EMPTY, {VT_I4, VT_BSTR, VT_BOOL}, [&calls](const DispArgs& a, VARIANT*) {
        calls.log.push_back(std::to_string(a.Long(0)) + " " + a.Text(1) + " " + (a.Bool(2) ? "T" : "F"));
    });
    // The setter reads lVal without looking at the type, so it relies on the map converting the
    // value to VT_I4 first.
    m.AddProperty(
        1, "UseLoadingTransition", VT_I4, [&calls](VARIANT* v) { *v = zcom::MakeLong(calls.value); },
        [&calls](const VARIANT& v) { calls.value = v.lVal; });
    return m;
}

TEST(ComDispatch, NamesAndIdsArgumentsInDeclarationOrderAndTheirErrors) {
    Calls calls;
    CDispatchMap map = MakeMap(calls);
    // Held in a variable because LPOLESTR points to writable text. The odd capitals show that
    // lookup ignores case.
    std::u16string name = u"launchobjectSCRIPT";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    EXPECT_EQ(map.GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, 14);
    std::u16string unknown = u"Nothing";
    names[0] = unknown.data();
    EXPECT_EQ(map.GetIDsOfNames(names, 1, &id), DISP_E_UNKNOWNNAME);
    // The id still held 14 from the first lookup, so the failed one must overwrite it.
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // Arguments are stored last first; a script may pass numbers as text.
    VARIANT args[3] = {zcom::MakeLong(1), zcom::MakeString("Start"), zcom::MakeString("77")};
    // Read from the end: "77" becomes the VT_I4, "Start" the text and 1 the BOOL, which gives the
    // log line "77 Start T".
    DISPPARAMS p{args, nullptr, 3, 0};
    VARIANT result;
    EXPECT_EQ(map.Invoke(14, DISPATCH_METHOD, &p, &result, nullptr), S_OK);
    ASSERT_EQ(calls.log.size(), 1u);
    EXPECT_EQ(calls.log[0], "77 Start T");
    EXPECT_EQ(result.vt, VT_EMPTY);

    // 99 is no possible argument index, so the 2 expected below can only come from Invoke.
    UINT bad = 99;
    VARIANT wrong[3] = {zcom::MakeLong(1), zcom::MakeString("Start"), zcom::MakeString("x")};
    p.rgvarg = wrong;
    EXPECT_EQ(map.Invoke(14, DISPATCH_METHOD, &p, &result, &bad), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad, 2u) << "the first declared argument is stored last";
    // Lowers the count alone: the array keeps three entries, but the map must go by cArgs and
    // refuse two arguments for a method that declares three.
    p.cArgs = 2;
    EXPECT_EQ(map.Invoke(14, DISPATCH_METHOD, &p, &result, &bad), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(map.Invoke(99, DISPATCH_METHOD, &p, &result, &bad), DISP_E_MEMBERNOTFOUND);
    // Still the one line of the good call: the wrong type, the wrong count and the unknown id were
    // all refused before a handler ran.
    EXPECT_EQ(calls.log.size(), 1u);
    // Arguments stay the caller's property after Invoke, whether it succeeded or not, so their
    // strings are freed here.
    for (VARIANT& v : args) VariantClear(&v);
    for (VARIANT& v : wrong) VariantClear(&v);

    VARIANT file = zcom::MakeString("x.qcp");
    DISPPARAMS one{&file, nullptr, 1, 0};
    // Script engines pass both flags when the syntax does not tell a call from a property read.
    // The id names a method, so the map must run it.
    EXPECT_EQ(map.Invoke(4, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &one, &result, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    VariantClear(&file);

    // Properties: get, and put through the named DISPID_PROPERTYPUT argument.
    EXPECT_EQ(map.Invoke(1, DISPATCH_PROPERTYGET, nullptr, &result, nullptr), S_OK);
    // The read passed no DISPPARAMS at all, which a get must accept. 3 is the starting value in
    // Calls.
    EXPECT_EQ(result.lVal, 3);
    VARIANT seven = zcom::MakeString("7");
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS set{&seven, &put, 1, 1};
    EXPECT_EQ(map.Invoke(1, DISPATCH_PROPERTYPUT, &set, nullptr, nullptr), S_OK);
    EXPECT_EQ(calls.value, 7);
    DISPPARAMS unnamed{&seven, nullptr, 1, 0};
    // The same value without the DISPID_PROPERTYPUT name is refused, although the count of
    // arguments is right.
    EXPECT_EQ(map.Invoke(1, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr), DISP_E_PARAMNOTFOUND);
    VariantClear(&seven);
}

// ---------------------------------------------------------------- property exchange

TEST(ComPropExchange, MissingPropertiesFailWithoutADefaultAndTakeItWithOne) {
    auto* bag = new zcom::CParameterBag();
    bag->Set("SRC", "x.qcp");
    bag->Set("UseLoadingTransition", "false");
    bag->Set("Count", "12");
    CPropbagPropExchange load(bag, nullptr, TRUE);
    EXPECT_TRUE(load.IsLoading());
    CString file = "kept";
    EXPECT_FALSE(PX_String(&load, "FileToLoad", file));
    // The failed exchange must not touch the variable, so a caller's earlier value survives a
    // missing property.
    EXPECT_EQ(file, "kept");
    EXPECT_TRUE(PX_String(&load, "src", file)) << "names compare without regard to case";
    EXPECT_EQ(file, "x.qcp");
    CString transition;
    EXPECT_TRUE(PX_String(&load, "TransitionFile", transition, "loading.qcp"));
    EXPECT_EQ(transition, "loading.qcp");
    // Starts as the opposite of the stored "false", so the check below proves that the text was
    // read and parsed.
    BOOL use = TRUE;
    EXPECT_TRUE(PX_Bool(&load, "UseLoadingTransition", use));
    EXPECT_FALSE(use);
    LONG count = 0;
    EXPECT_TRUE(PX_Long(&load, "Count", count));
    EXPECT_EQ(count, 12);
    DWORD version = 0;
    // The bag has no version entry, so the exchange succeeds by taking the default given here.
    EXPECT_TRUE(load.ExchangeVersion(version, 0x10000, TRUE));
    EXPECT_EQ(version, 0x10000u);

    auto* out = new zcom::CParameterBag();
    CPropbagPropExchange save(out, nullptr, FALSE);
    CString name = "sample.qcp";
    EXPECT_TRUE(PX_String(&save, "FileToLoad", name));
    BOOL flag = TRUE;
    EXPECT_TRUE(PX_Bool(&save, "UseLoadingTransition", flag, TRUE));
    EXPECT_EQ(out->Get("FileToLoad"), "sample.qcp");
    // Leaving the value out still counts as success, and loading with the same default would
    // restore it. The next exchange passes TRUE as its fourth argument to have defaults written as
    // well.
    EXPECT_FALSE(out->Has("UseLoadingTransition")) << "a value equal to its default is left out";
    CPropbagPropExchange saveAll(out, nullptr, FALSE, TRUE);
    EXPECT_TRUE(PX_Bool(&saveAll, "UseLoadingTransition", flag, TRUE));
    EXPECT_EQ(out->Get("UseLoadingTransition"), "True");

    // A reset has no source to read from: a property with a default takes it, and one without
    // keeps its value. Unlike the load above, the missing default is no failure here.
    CResetPropExchange reset;
    CString r1 = "x", r2 = "y";
    EXPECT_TRUE(PX_String(&reset, "FileToLoad", r1));
    EXPECT_TRUE(PX_String(&reset, "TransitionFile", r2, "loading.qcp"));
    EXPECT_EQ(r1, "x");
    EXPECT_EQ(r2, "loading.qcp");
    bag->Release();
    out->Release();
}

// ---------------------------------------------------------------- registration

TEST(ComRegistration, TypeLibraryKeysComeAndGo) {
    zelktest::PrivateRegistry registry;
    const TYPELIBDESC lib{
        {0x11, 0x22, 0x33, {1, 2, 3, 4, 5, 6, 7, 8}}, 1, 0, "A module", "", {{{0x44, 0, 0, {}}, "_DA"}}};
    ASSERT_EQ(RegisterTypeLib(lib, "/opt/z/A.so"), S_OK);
    // The version forms a subkey as major.minor, here 1 and 0. Below it, 0 is the neutral language
    // and the next level names the platform.
    const std::string key = "TypeLib\\" + zcom::GuidToString(lib.libid) + "\\1.0";
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, key, nullptr), "A module");
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, key + "\\0\\linux", nullptr), "/opt/z/A.so");
    // The help directory is derived from the module path by cutting it after the last slash:
    // "/opt/z/A.so" gives "/opt/z/".
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, key + "\\HELPDIR", nullptr), "/opt/z/");
    const std::string iface = "Interface\\" + zcom::GuidToString(lib.interfaces[0].iid);
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, iface, nullptr), "_DA");
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, iface + "\\TypeLib", "Version"), "1.0");
    ASSERT_EQ(UnRegisterTypeLib(lib), S_OK);
    // Looks at the library's whole key, not just its 1.0 subkey, so removing the last version must
    // take the emptied parent along.
    EXPECT_FALSE(zcom::KeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + zcom::GuidToString(lib.libid)));
    EXPECT_FALSE(zcom::KeyExists(HKEY_CLASSES_ROOT, iface));
}

TEST(ComRegistration, CategoriesThroughTheBuiltInManager) {
    zelktest::PrivateRegistry registry;
    ICatRegister* cats = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                               reinterpret_cast<void**>(&cats)),
              S_OK);
    CATEGORYINFO info{};
    info.catid = CATID_SafeForScripting;
    info.lcid = 0x409;
    std::u16string d = u"Controls that are safely scriptable";
    // Copies the 35 characters and their terminating zero into the fixed array of CATEGORYINFO,
    // which must be large enough for both.
    std::memcpy(info.szDescription, d.c_str(), (d.size() + 1) * sizeof(OLECHAR));
    ASSERT_EQ(cats->RegisterCategories(1, &info), S_OK);
    // The description is stored under the language id in hex without leading zeros, so 0x409
    // becomes the value name "409".
    EXPECT_EQ(zcom::KeyText(HKEY_CLASSES_ROOT, "Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "409"),
              "Controls that are safely scriptable");
    const CLSID c{0xAB, 0, 0, {}};
    CATID both[] = {CATID_SafeForScripting, CATID_SafeForInitializing};
    ASSERT_EQ(cats->RegisterClassImplCategories(c, 2, both), S_OK);
    const std::string impl = "CLSID\\" + zcom::GuidToString(c) + "\\Implemented Categories";
    EXPECT_TRUE(zcom::KeyExists(HKEY_CLASSES_ROOT, impl + "\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"));
    ASSERT_EQ(cats->UnRegisterClassImplCategories(c, 2, both), S_OK);
    // With both categories gone the parent key must go too, rather than stay behind empty.
    EXPECT_FALSE(zcom::KeyExists(HKEY_CLASSES_ROOT, impl));
    EXPECT_EQ(cats->Release(), 0u);
}

TEST(ComRegistration, UnregisteredClassesAndProgIdsAreRefused) {
    zelktest::PrivateRegistry registry;
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance({0x1, 0, 0, {}}, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    // Registers a class whose module file does not exist, to tell a failed load apart from a class
    // that was never registered: the two must give different error codes.
    zcom::SetKeyText(HKEY_CLASSES_ROOT, "CLSID\\" + zcom::GuidToString({0x2, 0, 0, {}}) + "\\InProcServer32", nullptr,
                     "/nowhere/missing.so");
    EXPECT_EQ(CoCreateInstance({0x2, 0, 0, {}}, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_DLLNOTFOUND);
    CLSID c{};
    EXPECT_EQ(CLSIDFromProgID(u"No.Such", &c), CO_E_CLASSSTRING);
}

}  // namespace

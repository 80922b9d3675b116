// Behavior DLL registry over temporary trees of test DLLs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "ProtoSupport.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "QzTestEngine.h"
#include "zelktest/TestSupport.h"

namespace {

using prototest::Console;
using prototest::CopyModule;

// Checks how behavior libraries are registered, one file at a time with QzRegisterDll or a whole
// folder tree with QzParseDll, and what later becomes of them. An accepted library gets the next
// index, and its declarations are then found by GUID; a prototype is made from its declaration
// when first asked for. All of this is state shared by the whole process, and the exact counts and
// indices below hold only if the registry is empty when a test begins. Upper serves the test of
// names that differ in case.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

TEST(DllRegistry, FolderFirstThenSubFoldersDepthFirst) {
    zelktest::TempDir dir;
    // The files are created in an order unlike the expected one, so the result cannot simply
    // follow creation.
    CopyModule("proto_alpha", dir / "z.so");
    CopyModule("proto_alpha", dir / "a" / "c" / "deep.so");
    CopyModule("proto_alpha", dir / "a" / "mid.so");
    CopyModule("proto_alpha", dir / "b" / "side.so");
    CopyModule("proto_alpha", dir / "m.so");
    ASSERT_EQ(QzParseDll(dir.Path().c_str()), 0);
    ASSERT_EQ(QzGetDllCount(), 5);
    std::vector<std::string> names;
    for (int i = 0; i < QzGetDllCount(); ++i)
        names.push_back(std::filesystem::path(QzGetDllDescription(i)->path).filename().string());
    // The top folder's files come first by name, then "a" with its own file before the one in
    // "a/c", and "b" last: a folder is finished to its full depth before its neighbour starts.
    EXPECT_EQ(names, (std::vector<std::string>{"m.so", "z.so", "mid.so", "deep.so", "side.so"}));
    EXPECT_EQ(QzGetDllDescription(5), nullptr);
    EXPECT_EQ(QzGetDllDescription(-1), nullptr);
    EXPECT_EQ(QzParseDll(nullptr), -1);
    // Only the first one listed its declaration; the others were duplicates.
    EXPECT_EQ(QzGetPrototypeDeclarationCount(), 1);
    // A library's declarations are the range from firstDeclaration up to, but not including,
    // endDeclaration. The first holds 0 to 1; the second added nothing, so its range 1 to 1 is
    // empty.
    EXPECT_EQ(QzGetDllDescription(0)->firstDeclaration, 0);
    EXPECT_EQ(QzGetDllDescription(0)->endDeclaration, 1);
    EXPECT_EQ(QzGetDllDescription(1)->firstDeclaration, 1);
    EXPECT_EQ(QzGetDllDescription(1)->endDeclaration, 1);
}

// An ended engine holds no behavior DLL: the next start parses its folders
// afresh.
TEST(DllRegistry, AnEndLetsGoOfEveryBehaviorDll) {
    // The test ends the engine itself, so it starts one of its own.
    qztest::Engine engine;
    ASSERT_TRUE(engine.Started());
    zelktest::TempDir dir;
    CopyModule("proto_alpha", dir / "alpha.so");
    CopyModule("proto_gamma", dir / "gamma.so");
    ASSERT_EQ(QzParseDll(dir.Path().c_str()), 0);
    // Makes sure there is something to let go of; otherwise the zero counts after the end would
    // prove nothing.
    ASSERT_EQ(QzGetDllCount(), 2);
    ASSERT_EQ(QzEnd(), QZ_OK);
    EXPECT_EQ(QzGetDllCount(), 0);
    EXPECT_EQ(QzGetDllDescription(0), nullptr);
    EXPECT_EQ(QzGetPrototypeDeclarationCount(), 0);
}

TEST(DllRegistry, RefusedPaths) {
    Console console;
    zelktest::TempDir dir;
    CopyModule("proto_alpha", dir / "alpha.so");
    CopyModule("proto_noext", dir / "noext.so");
    std::string path = (dir / "alpha.so").string();
    EXPECT_EQ(QzRegisterDll(path.c_str()), 0);
    std::string upper = (dir / "ALPHA.SO").string();
    upper = dir.Path().string() + "/" + Upper("alpha.so");
    // The path differs from the registered one in the case of the file name alone. It gets -30, a
    // code apart from the -1 of the other refusals, so letter case does not make a second library.
    EXPECT_EQ(QzRegisterDll(upper.c_str()), -30);
    EXPECT_EQ(QzRegisterDll((dir / "alpha.txt").string().c_str()), -1);
    EXPECT_EQ(QzRegisterDll(nullptr), -1);
    // This file exists and has the right extension, but the library lacks the entry that gives its
    // declarations.
    EXPECT_EQ(QzRegisterDll((dir / "noext.so").string().c_str()), -1);
    EXPECT_EQ(QzRegisterDll((dir / "missing.so").string().c_str()), -1);
    EXPECT_EQ(QzGetDllCount(), 1);
    ASSERT_FALSE(console.Lines().empty());
    // The message names the library without folder or extension.
    EXPECT_EQ(console.Lines().back(), "Error Registring Behavior Dll:missing");
    EXPECT_EQ(console.Beeps().back(), 0);
    // The file name alone has 303 characters, more than common file systems allow. The call has to
    // refuse it like any other bad path.
    std::string longPath = dir.Path().string() + "/" + std::string(300, 'x') + ".so";
    EXPECT_EQ(QzRegisterDll(longPath.c_str()), -1);
}

// A library refused for want of its declaration entry is not recorded:
// unless its types asked to stay, it is unloaded again, since nothing would
// ever unload it later.
TEST(DllRegistry, ALibraryWithoutItsDeclarationEntryIsUnloadedUnlessItsTypesStay) {
    zelktest::TempDir dir;
    CopyModule("proto_noext", dir / "noext.so");
    CopyModule("proto_noext_kept", dir / "kept.so");
    EXPECT_EQ(QzRegisterDll((dir / "noext.so").string().c_str()), -1);
    // The library reports its state through an environment variable, which can still be read once
    // the library itself is gone. A missing variable would mean it was never loaded, and the check
    // for "unloaded" would say nothing.
    ASSERT_NE(std::getenv("PROTO_NOEXT"), nullptr) << "the library was loaded";
    EXPECT_STREQ(std::getenv("PROTO_NOEXT"), "unloaded");
    EXPECT_EQ(QzRegisterDll((dir / "kept.so").string().c_str()), -1);
    ASSERT_NE(std::getenv("PROTO_NOEXT_KEPT"), nullptr) << "the library was loaded";
    EXPECT_STREQ(std::getenv("PROTO_NOEXT_KEPT"), "loaded");
    EXPECT_EQ(QzGetDllCount(), 0);
}

TEST(DllRegistry, DuplicateGuidMessages) {
    Console console;
    zelktest::TempDir dir;
    for (const char* m : {"proto_alpha", "proto_beta", "proto_alpha_same", "proto_alpha_older", "proto_alpha_newer"})
        CopyModule(m, dir / (std::string(m) + ".so"));
    // The libraries are registered one by one because each message depends on what was registered
    // before it.
    auto reg = [&](const char* m) { return QzRegisterDll((dir / (std::string(m) + ".so")).string().c_str()); };
    ASSERT_EQ(reg("proto_alpha"), 0);
    // This pointer is kept through all the registrations: a newer version must update the
    // declaration in place, so that those who hold it see the change.
    QzObjectDeclaration* first = QzGetObjectDeclarationFromGuid(QzGUID{0x11, 0x11});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetVersion(), 1u);
    EXPECT_EQ(reg("proto_beta"), 0);
    EXPECT_EQ(reg("proto_alpha_same"), 0);
    EXPECT_EQ(reg("proto_alpha_older"), 0);
    EXPECT_EQ(first->GetVersion(), 1u);
    EXPECT_EQ(first->GetDllIndex(), 0);
    EXPECT_EQ(reg("proto_alpha_newer"), 0);
    EXPECT_EQ(QzGetObjectDeclarationFromGuid(QzGUID{0x11, 0x11}), first);
    EXPECT_EQ(first->GetVersion(), 2u);
    // Index 4 is the fifth library registered, so the three whose declarations were not taken
    // still hold indices 1 to 3.
    EXPECT_EQ(first->GetDllIndex(), 4);
    EXPECT_EQ(QzGetPrototypeDeclarationCount(), 1);
    // One message for each call after the first: another name under the same GUID, the same
    // version, an older one and a newer one. The last two read alike, so only the version tells
    // which side was kept.
    const std::vector<std::string> expected = {
        "Warning Duplicate GUID:\n Ignoring Beta declaration (Alpha has already been registred with this GUID)",
        "Ignoring Duplicate GUID: Alpha",
        "Duplicate GUID found : Alpha \n=> Newest version kept",
        "Duplicate GUID found : Alpha \n=> Newest version kept",
    };
    EXPECT_EQ(console.Lines(), expected);
    // Duplicates are reported with a beep value of 1, the failed registration in RefusedPaths with
    // 0.
    for (int beep : console.Beeps()) EXPECT_EQ(beep, 1);
}

TEST(DllRegistry, ClearAllRegistersTypesAgainAndHoldsOnlyWhatMustStay) {
    zelktest::TempDir dir;
    CopyModule("proto_alpha", dir / "alpha.so");
    CopyModule("proto_gamma", dir / "gamma.so");
    ASSERT_EQ(QzParseDll(dir.Path().c_str()), 0);
    ASSERT_EQ(QzGetDllCount(), 2);
    QzClearAll();
    // The one whose types need it stays held; the other is let go again.
    EXPECT_EQ(QzGetDllDescription(0)->loaded, 0);
    EXPECT_EQ(QzGetDllDescription(0)->module, nullptr);
    EXPECT_EQ(QzGetDllDescription(1)->loaded, 1);
    EXPECT_NE(QzGetDllDescription(1)->module, nullptr);
}

TEST(DllRegistry, PrototypesAreMadeOnDemandAndRemadeAfterClearAll) {
    zelktest::TempDir dir;
    CopyModule("proto_alpha", dir / "alpha.so");
    CopyModule("proto_gamma", dir / "gamma.so");
    ASSERT_EQ(QzParseDll(dir.Path().c_str()), 0);
    ASSERT_EQ(QzGetDllCount(), 2);
    QzDllDesc* alpha = QzGetDllDescription(0);
    QzDllDesc* gamma = QzGetDllDescription(1);
    // Parsing lists the declarations but does not keep this library loaded; the other one stays,
    // as its types need it.
    EXPECT_EQ(alpha->loaded, 0);
    EXPECT_EQ(alpha->module, nullptr);
    EXPECT_EQ(gamma->loaded, 1);
    EXPECT_NE(gamma->module, nullptr);
    EXPECT_EQ(QzGetPrototypeFromGuid(QzGUID{0x99, 0x99}), nullptr);

    // The first request for the prototype loads the library again and keeps it loaded, as the
    // description shows afterwards.
    QzBehaviorPrototype* p = QzGetPrototypeFromGuid(QzGUID{0x11, 0x11});
    ASSERT_NE(p, nullptr);
    // Fetched again after the lookup, so that the checks do not rely on the earlier pointer.
    alpha = QzGetDllDescription(0);
    EXPECT_EQ(alpha->loaded, 1);
    EXPECT_NE(alpha->module, nullptr);
    EXPECT_STREQ(p->GetName(), "Alpha");
    EXPECT_EQ(p->GetGuid(), QzGUID(0x11, 0x11));
    EXPECT_EQ(p->GetApplyToClassID(), QZCID_BEOBJECT);
    EXPECT_EQ(p->GetInputCount(), 1);
    // A second request gives the same object; the prototype is made once and then remembered.
    EXPECT_EQ(QzGetPrototypeFromGuid(QzGUID{0x11, 0x11}), p);
    // The temporary declarations of the second registration call are gone.
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_OBJECTDECLARATION), 4);

    QzClearAll();
    QzBehaviorPrototype* again = QzGetPrototypeFromGuid(QzGUID{0x11, 0x11});
    ASSERT_NE(again, nullptr);
    // Looking the object up by its ID shows that it is alive in the engine and not a stale pointer
    // from before the clearing.
    EXPECT_EQ(QzGetObject(again->GetID()), again);
    EXPECT_NE(QzGetPrototypeDeclaration(0)->GetPrototype(), nullptr);
    EXPECT_EQ(QzGetPrototypeDeclaration(0)->GetPrototype(), again);
    // Still one declaration for each library: clearing and making again did not add them a second
    // time.
    EXPECT_EQ(QzGetPrototypeDeclarationList()->GetCount(), 2);
}

// Stands in as a creation function whose address can be compared; the test does not call it.
QZERROR MakeNothing(QzObject** out) {
    *out = nullptr;
    return 0;
}

// The declaration kept for a GUID takes every field of a newer version,
// its texts copied.
TEST(DllRegistry, ANewerVersionGivesEveryFieldToTheKeptDeclaration) {
    QzObjectDeclaration* kept = CreateQzObjectDeclaration("kept");
    QzObjectDeclaration* newer = CreateQzObjectDeclaration("newer");
    kept->SetDescription("old text");
    newer->SetGuid(QzGUID{0x21, 0x22});
    newer->SetCompatibleClassId(QZCID_BEOBJECT);
    newer->SetCreationFunction(MakeNothing);
    newer->SetVersion(7);
    newer->SetDescription("new text");
    newer->SetType(QZDECLARATION_PROTOTYPE);
    newer->SetIconIndex(12);
    newer->SetAuthorGuid(QzGUID{0x31, 0x32});
    newer->SetAuthorName("Maker");
    newer->SetDllIndex(3);
    newer->SetCategory("Tools");
    newer->SetLock(1);
    kept->TakeFieldsOf(newer);
    // Destroyed before the checks, so texts that were shared and not copied would now point to
    // released memory.
    QzDestroyObject(newer);
    EXPECT_EQ(kept->GetGuid(), QzGUID(0x21, 0x22));
    EXPECT_EQ(kept->GetCompatibleClassId(), QZCID_BEOBJECT);
    EXPECT_EQ(kept->GetCreationFunction(), &MakeNothing);
    EXPECT_EQ(kept->GetVersion(), 7u);
    EXPECT_STREQ(kept->GetDescription(), "new text");
    EXPECT_EQ(kept->GetType(), QZDECLARATION_PROTOTYPE);
    EXPECT_EQ(kept->GetIconIndex(), 12);
    EXPECT_EQ(kept->GetAuthorGuid(), QzGUID(0x31, 0x32));
    EXPECT_STREQ(kept->GetAuthorName(), "Maker");
    EXPECT_EQ(kept->GetDllIndex(), 3);
    EXPECT_STREQ(kept->GetCategory(), "Tools");
    EXPECT_EQ(kept->GetLock(), 1);
    // The name is the exception: it stays that of the kept declaration.
    EXPECT_STREQ(kept->GetName(), "kept");
    QzDestroyObject(kept);
}

TEST(DllRegistry, DeclarationTexts) {
    QzObjectDeclaration* d = CreateQzObjectDeclaration("d");
    EXPECT_EQ(d->GetClassID(), 46);
    EXPECT_EQ(d->GetCompatibleClassId(), 1);
    // These are the values of a declaration nobody has filled in; -1 marks an index not yet given.
    EXPECT_EQ(d->GetVersion(), 0xFFFFFFFFu);
    EXPECT_EQ(d->GetIconIndex(), -1);
    EXPECT_EQ(d->GetDllIndex(), -1);
    d->SetDescription("text");
    // An empty text clears the description, and likewise the author's name, so both read back as
    // null.
    d->SetDescription("");
    EXPECT_EQ(d->GetDescription(), nullptr);
    d->SetAuthorName("");
    EXPECT_EQ(d->GetAuthorName(), nullptr);
    // The category differs: an empty text is kept as such, and only null removes it.
    d->SetCategory("");
    ASSERT_NE(d->GetCategory(), nullptr);
    EXPECT_STREQ(d->GetCategory(), "");
    d->SetCategory(nullptr);
    EXPECT_EQ(d->GetCategory(), nullptr);
    QzDestroyObject(d);
}

}  // namespace

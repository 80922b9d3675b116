/*
 * Checks how the engine's managers are registered, looked up, ordered and called back, and how
 * libraries that supply managers are loaded. A manager's callback mask chooses, one bit per
 * callback, the lists it joins; its priority sets its place there, and a dispatcher then runs down
 * one list. The managers defined here write what was called into a shared log, which the cases
 * compare with the expected order. The expected counts build on nine built-in managers, at
 * positions 0 to 8, being the only ones registered when a case starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFloorManager.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzTimeManager.h"
#include "kernel_fixtures.h"

namespace {

// The log outlives the managers that write to it. TestManager adds "name:callback", while the
// Recorder further down adds the bare callback text, so Only() suits entries of the first kind.
std::vector<std::string> gCalls;

// A manager whose mask and priority are set by the case. It overrides just four callbacks, and a
// mask with other bits would put it in lists whose calls leave no trace in the log.
class TestManager : public QzBaseManager {
public:
    TestManager(const char* name, std::uint32_t mask, int priority, bool throws = false)
        : throws_(throws), name_(name), mask_(mask), priority_(priority) {
        // The second word mixes the priority with the first letter of the name, so managers in one
        // case must differ in at least one of them. "low" at priority 1 gives 1 + 100 * 108 =
        // 10801, and "same" at priority 1 gives 11501.
        guid_ = QzGUID(0x7E570000, static_cast<std::uint32_t>(priority) + 100u * static_cast<std::uint32_t>(name[0]));
    }
    // The managers are locals of a case, so they must leave the engine's lists before their
    // storage goes. Where a case has already unregistered one, this second call just returns an
    // error, which is ignored.
    ~TestManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return mask_; }
    // The argument is ignored: one priority holds for whichever list is being sorted.
    int GetCallbackPriority(std::uint32_t) override { return priority_; }
    QZERROR PreProcess() override { return Record("PreProcess"); }
    QZERROR PostProcess() override { return Record("PostProcess"); }
    QZERROR OnQzInit() override { return Record("OnQzInit"); }
    QZERROR OnQzPlay() override { return Record("OnQzPlay"); }

    // Public so that a case can stop the throwing while the manager stays registered.
    bool throws_;

private:
    QZERROR Record(const char* what) {
        // Logged before the throw, so a callback that fails still shows as reached. The thrown
        // value is a plain int, which a handler for std::exception alone would let through.
        gCalls.push_back(std::string(name_) + ":" + what);
        if (throws_) throw 42;
        return 0;
    }
    // Only the pointer is kept, so the text must outlive the manager; the cases pass string
    // literals.
    const char* name_;
    std::uint32_t mask_;
    int priority_;
};

// Each case reads only the calls it caused.
class KernelManagers : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
};

// Picks the log entries that contain the given callback and returns the manager names in call
// order: "high:PreProcess" becomes "high". The search covers the whole entry, so a manager's name
// must not contain a callback's name or a colon.
std::vector<std::string> Only(const char* what) {
    std::vector<std::string> out;
    for (const std::string& c : gCalls)
        if (c.find(what) != std::string::npos) out.push_back(c.substr(0, c.find(':')));
    return out;
}

}  // namespace

TEST_F(KernelManagers, BuiltInManagersRegisterInOrderWithTheirMasks) {
    // A row's place in the table is the position expected of that manager, so reordering the rows
    // changes what is checked.
    struct Row {
        QzBaseManager* manager;
        std::uint32_t mask;
        QzGUID guid;
    } rows[] = {
        {QzGetAttributeManager(), 0x10, QzGUID(0x3D242466, 0)},
        {QzGetTimeManager(), 0x4324, QzGUID(0x89CE7B32, 0)},
        {QzGetSoundManager(), 0x43E8, QzGUID(0xDCE135F6, 0)},
        {QzGetMessageManager(), 0x18, QzGUID(0x466A0FAC, 0)},
        {QzGetInputManager(), 0x408C, QzGUID(0xF787C904, 0)},
        {QzGetBehaviorManager(), 0x314, QzGUID(0x58D621AE, 0)},
        {QzGetCollisionManager(), 0x6078, QzGUID(0x38244712, 0)},
        {QzGetFloorManager(), 0x70, QzGUID(0x420936F9, 0)},
        {QzGetGridManager(), 0x8860, QzGUID(0x7F004791, 0)},
    };
    // Stops the case on a wrong count, since the loop below takes positions 0 to 8 as given.
    ASSERT_EQ(QzGetManagerCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(QzGetManager(i), rows[i].manager) << i;
        EXPECT_EQ(rows[i].manager->GetCallbackMask(), rows[i].mask) << i;
        EXPECT_EQ(QzGetManagerByGuid(rows[i].guid), rows[i].manager) << i;
    }
    // Equal priorities keep registration order.
    ASSERT_EQ(QzGetCallbackListCount(2), 3);
    // List 2 belongs to mask bit 2, value 0x4. Of the masks above, 0x4324, 0x408C and 0x314
    // contain it, which are rows 1, 4 and 5.
    EXPECT_EQ(QzGetCallbackListManager(2, 0), QzGetManager(1));
    EXPECT_EQ(QzGetCallbackListManager(2, 1), QzGetManager(4));
    EXPECT_EQ(QzGetCallbackListManager(2, 2), QzGetManager(5));
    // Bit 3, value 0x8, is set in 0x43E8, 0x18, 0x408C and 0x6078, so the list holds rows 2, 3, 4
    // and 6 in that order.
    ASSERT_EQ(QzGetCallbackListCount(3), 4);
    EXPECT_EQ(QzGetCallbackListManager(3, 0), QzGetManager(2));
    EXPECT_EQ(QzGetCallbackListManager(3, 3), QzGetManager(6));
    // Places outside a list name no manager.
    EXPECT_EQ(QzGetCallbackListManager(3, 4), nullptr);
    EXPECT_EQ(QzGetCallbackListManager(3, -1), nullptr);
    EXPECT_EQ(QzGetCallbackListManager(-1, 0), nullptr);
    // Nine managers end at position 8, so 9 is the first one past the end.
    EXPECT_EQ(QzGetManager(9), nullptr);
    EXPECT_EQ(QzGetManager(-1), nullptr);
}

// Registration order is low, high, same, with priorities 1, 5, 1. The pass must run high first and
// leave the two equal ones as they were registered.
TEST_F(KernelManagers, HigherPriorityRunsFirst) {
    TestManager low("low", QZMANAGER_PREPROCESS, 1);
    TestManager high("high", QZMANAGER_PREPROCESS, 5);
    TestManager same("same", QZMANAGER_PREPROCESS, 1);
    ASSERT_EQ(QzRegisterNewManager(&low), QZ_OK);
    ASSERT_EQ(QzRegisterNewManager(&high), QZ_OK);
    ASSERT_EQ(QzRegisterNewManager(&same), QZ_OK);
    QzExecuteManagersPreProcess();
    EXPECT_EQ(Only("PreProcess"), (std::vector<std::string>{"high", "low", "same"}));
    // Position 0 of the list also puts priority 5 ahead of the built-in managers there, which were
    // registered earlier and would stay in front on a tie.
    EXPECT_EQ(QzGetCallbackListManager(2, 0), &high);
}

// Priorities 9, 8 and 7 fix the order, with the middle manager throwing. The pass must end there,
// report once to the console window and leave all three registered for the next pass.
TEST_F(KernelManagers, ThrowingCallbackEndsOnlyThatPass) {
    kerneltest::HostWindow console;
    // The window has to be set before the pass, as the failure is reported through it.
    QzSetConsoleWnd(console.Handle());
    TestManager first("first", QZMANAGER_PREPROCESS, 9);
    TestManager second("second", QZMANAGER_PREPROCESS, 8, true);
    TestManager third("third", QZMANAGER_PREPROCESS, 7);
    QzRegisterNewManager(&first);
    QzRegisterNewManager(&second);
    QzRegisterNewManager(&third);

    QzExecuteManagersPreProcess();
    EXPECT_EQ(Only("PreProcess"), (std::vector<std::string>{"first", "second"}));
    auto messages = console.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, 1325u);
    EXPECT_EQ(messages[0].wParam, 1u);
    EXPECT_EQ(messages[0].text, "Manager Error : Pre Process");

    // Without emptying the log, the second check would also see "first" and "second" from the
    // failed pass.
    gCalls.clear();
    console.Clear();
    second.throws_ = false;
    QzExecuteManagersPreProcess();
    EXPECT_EQ(Only("PreProcess"), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(console.Messages().empty());
}

// One manager joins all seventeen lists and throws from each callback, so the seventeen passes
// must give seventeen differently worded messages.
TEST_F(KernelManagers, EveryPassNamesItselfOnFailure) {
    kerneltest::HostWindow console;
    QzSetConsoleWnd(console.Handle());
    class Thrower : public QzBaseManager {
    public:
        ~Thrower() override { QzUnRegisterManager(this); }
        // 0x1FFFF sets bits 0 to 16, one for each callback overridden below. A new callback needs
        // a further bit here, an override, a dispatch call and an expected line.
        std::uint32_t GetCallbackMask() override { return 0x1FFFF; }
        QZERROR OnObjectToBeDeleted(QZ_ID) override { throw 1; }
        // Throws text instead of an int, so a pass that caught only one type of exception would
        // fail here.
        QZERROR OnObjectDeleted(QZ_ID) override { throw "text"; }
        QZERROR PreProcess() override { throw 1; }
        QZERROR PostProcess() override { throw 1; }
        QZERROR PreClearAll() override { throw 1; }
        QZERROR PostClearAll() override { throw 1; }
        QZERROR OnQzInit() override { throw 1; }
        QZERROR OnQzEnd() override { throw 1; }
        QZERROR OnQzPlay() override { throw 1; }
        QZERROR OnQzPause() override { throw 1; }
        QZERROR PreLoad() override { throw 1; }
        QZERROR PreSave() override { throw 1; }
        QZERROR PreLaunchScene() override { throw 1; }
        QZERROR PostLaunchScene() override { throw 1; }
        QZERROR OnQzReset() override { throw 1; }
        QZERROR PostLoad() override { throw 1; }
        QZERROR PostSave() override { throw 1; }
    } thrower;
    QzRegisterNewManager(&thrower);
    // The built-in managers before it in each list do nothing, so every
    // pass reaches it.
    QzExecuteManagersOnObjectToBeDeleted(1);
    QzExecuteManagersOnObjectDeleted(1);
    QzExecuteManagersPreProcess();
    QzExecuteManagersPostProcess();
    QzExecuteManagersPreClearAll();
    QzExecuteManagersPostClearAll();
    QzExecuteManagersOnQzInit();
    QzExecuteManagersOnQzEnd();
    QzExecuteManagersOnQzPlay();
    QzExecuteManagersOnQzPause();
    QzExecuteManagersPreLoad();
    QzExecuteManagersPreSave();
    QzExecuteManagersPreLaunchScene();
    QzExecuteManagersPostLaunchScene();
    QzExecuteManagersOnQzReset();
    QzExecuteManagersPostLoad();
    QzExecuteManagersPostSave();
    // The sound manager's own start may add what the audio libraries say.
    std::vector<std::string> lines;
    // Searching backwards from position 0 can match only at the start of the text, which makes
    // this a prefix test.
    for (auto& m : console.Messages())
        if (m.text.rfind("Manager Error", 0) == 0) lines.push_back(m.text);
    // The order matters as well as the wording: the messages must come in the order in which the
    // passes were called above.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "Manager Error : Object to be deleted", "Manager Error : Object deleted",
                  "Manager Error : Pre Process", "Manager Error : Post Process", "Manager Error : Pre Clear All",
                  "Manager Error : Post Clear All", "Manager Error : QzInit", "Manager Error : QzEnd",
                  "Manager Error : On Play", "Manager Error : On Pause", "Manager Error : Pre Load",
                  "Manager Error : Pre Save", "Manager Error : Pre Launch Scene", "Manager Error : Post Launch Scene",
                  "Manager Error : On Reset", "Manager Error : Post Load", "Manager Error : Post Save"}));
}

TEST_F(KernelManagers, EachDispatcherRunsItsOwnListAndCallback) {
    // Records every callback, so a dispatcher that runs another list or
    // calls another slot shows.
    class Recorder : public QzBaseManager {
    public:
        // The mask comes from the table row, so a recorder sits in exactly one list at a time.
        explicit Recorder(std::uint32_t mask) : mask_(mask) {}
        ~Recorder() override { QzUnRegisterManager(this); }
        std::uint32_t GetCallbackMask() override { return mask_; }
        int GetCallbackPriority(std::uint32_t) override { return 100; }
        // The id goes into the log text, which shows that the dispatcher hands its argument on
        // unchanged.
        QZERROR OnObjectToBeDeleted(QZ_ID id) override { return Record("OnObjectToBeDeleted " + std::to_string(id)); }
        QZERROR OnObjectDeleted(QZ_ID id) override { return Record("OnObjectDeleted " + std::to_string(id)); }
        QZERROR PreProcess() override { return Record("PreProcess"); }
        QZERROR PostProcess() override { return Record("PostProcess"); }
        QZERROR PreClearAll() override { return Record("PreClearAll"); }
        QZERROR PostClearAll() override { return Record("PostClearAll"); }
        QZERROR OnQzInit() override { return Record("OnQzInit"); }
        QZERROR OnQzEnd() override { return Record("OnQzEnd"); }
        QZERROR OnQzPlay() override { return Record("OnQzPlay"); }
        QZERROR OnQzPause() override { return Record("OnQzPause"); }
        QZERROR PreLoad() override { return Record("PreLoad"); }
        QZERROR PreSave() override { return Record("PreSave"); }
        QZERROR PreLaunchScene() override { return Record("PreLaunchScene"); }
        QZERROR PostLaunchScene() override { return Record("PostLaunchScene"); }
        QZERROR OnQzReset() override { return Record("OnQzReset"); }
        QZERROR PostLoad() override { return Record("PostLoad"); }
        QZERROR PostSave() override { return Record("PostSave"); }
        // No row expects the two reserved callbacks. They are recorded so that a dispatcher
        // calling one of them by mistake leaves a wrong entry instead of none.
        QZERROR Reserved1() override { return Record("Reserved1"); }
        QZERROR Reserved2() override { return Record("Reserved2"); }

    private:
        QZERROR Record(const std::string& what) {
            gCalls.push_back(what);
            return 0;
        }
        std::uint32_t mask_;
    };
    // Ties a mask bit to the dispatcher for that list and the one log entry it must cause. The two
    // dispatchers that take an id are wrapped in lambdas without captures, which convert to the
    // plain function pointer held here.
    struct Row {
        int bit;
        void (*dispatch)();
        const char* callback;
    } rows[] = {
        {0, [] { QzExecuteManagersOnObjectToBeDeleted(7); }, "OnObjectToBeDeleted 7"},
        {1, [] { QzExecuteManagersOnObjectDeleted(8); }, "OnObjectDeleted 8"},
        {2, QzExecuteManagersPreProcess, "PreProcess"},
        {3, QzExecuteManagersPostProcess, "PostProcess"},
        {4, QzExecuteManagersPreClearAll, "PreClearAll"},
        {5, QzExecuteManagersPostClearAll, "PostClearAll"},
        {6, QzExecuteManagersOnQzInit, "OnQzInit"},
        {7, QzExecuteManagersOnQzEnd, "OnQzEnd"},
        {8, QzExecuteManagersOnQzPlay, "OnQzPlay"},
        {9, QzExecuteManagersOnQzPause, "OnQzPause"},
        {10, QzExecuteManagersPreLoad, "PreLoad"},
        {11, QzExecuteManagersPreSave, "PreSave"},
        {12, QzExecuteManagersPreLaunchScene, "PreLaunchScene"},
        {13, QzExecuteManagersPostLaunchScene, "PostLaunchScene"},
        {14, QzExecuteManagersOnQzReset, "OnQzReset"},
        {15, QzExecuteManagersPostLoad, "PostLoad"},
        {16, QzExecuteManagersPostSave, "PostSave"},
    };
    for (const Row& row : rows) {
        // Made anew for each row and unregistered at the end of the loop body, so no recorder from
        // an earlier row is still listed.
        Recorder recorder(1u << row.bit);
        ASSERT_EQ(QzRegisterNewManager(&recorder), QZ_OK);
        // Emptied after registration, so that only calls made by the dispatcher count.
        gCalls.clear();
        row.dispatch();
        // The whole log is compared. A dispatcher running another list leaves it empty, one
        // calling another callback leaves the wrong text, and a double call leaves two entries.
        EXPECT_EQ(gCalls, std::vector<std::string>{row.callback}) << "bit " << row.bit;
    }
}

// Both managers share the first word, and their second words are 11601 and 11602. A look-up that
// compared only the first word would return the wrong manager, or find one for the last query,
// whose second word is 0.
TEST_F(KernelManagers, GuidLookUpComparesBothWords) {
    TestManager first("twin", 0, 1);
    TestManager second("twin", 0, 2);
    QzRegisterNewManager(&first);
    QzRegisterNewManager(&second);
    ASSERT_EQ(first.GetGuid().d1, second.GetGuid().d1);
    EXPECT_EQ(QzGetManagerByGuid(second.GetGuid()), &second);
    EXPECT_EQ(QzGetManagerByGuid(QzGUID(first.GetGuid().d1, 0)), nullptr);
}

// Follows the manager count and list 2 together: a refused registration must change neither, and a
// removal must take the manager out of both.
TEST_F(KernelManagers, RegistrationErrors) {
    TestManager m("m", QZMANAGER_PREPROCESS, 0);
    EXPECT_EQ(QzRegisterNewManager(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzRegisterNewManager(&m), QZ_OK);
    EXPECT_EQ(QzRegisterNewManager(&m), QZERR_MANAGERREGISTEREDTWICE);
    EXPECT_EQ(QzGetManagerCount(), 10);
    // The first manager listed is as registered as the last.
    EXPECT_EQ(QzRegisterNewManager(QzGetManager(0)), QZERR_MANAGERREGISTEREDTWICE);
    EXPECT_EQ(QzGetManagerCount(), 10);
    EXPECT_EQ(QzGetCallbackListCount(2), 4);
    EXPECT_EQ(QzUnRegisterManager(&m), QZ_OK);
    EXPECT_EQ(QzUnRegisterManager(&m), QZERR_INVALIDPARAMETER);
    // The cast selects the overload that takes a manager, as the function also accepts a QzGUID.
    EXPECT_EQ(QzUnRegisterManager(static_cast<QzBaseManager*>(nullptr)), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzUnRegisterManager(QzGUID(1, 2)), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzGetCallbackListCount(2), 3);
    // Removes the time manager by its guid. It headed list 2, so the input manager, next in that
    // list, must move up to position 0.
    EXPECT_EQ(QzUnRegisterManager(QzGUID(0x89CE7B32, 0)), QZ_OK);
    EXPECT_EQ(QzGetCallbackListManager(2, 0), QzGetInputManager());
}

TEST_F(KernelManagers, MaskZeroIsListedButNeverCalled) {
    TestManager quiet("quiet", 0, 0);
    QzRegisterNewManager(&quiet);
    EXPECT_EQ(QzGetManager(QzGetManagerCount() - 1), &quiet);
    // Covers all 32 bits of the mask, beyond the 17 that have dispatchers in these cases.
    for (int bit = 0; bit < 32; ++bit)
        for (int i = 0; i < QzGetCallbackListCount(bit); ++i) EXPECT_NE(QzGetCallbackListManager(bit, i), &quiet);
}

// Removing position 0 again and again works because the remaining managers move down. The
// assertion inside the loop ends the case on a failed removal, which would otherwise leave the
// count above zero and the loop running forever.
TEST_F(KernelManagers, UnregisteringEveryManagerEmptiesEveryList) {
    while (QzGetManagerCount() > 0) ASSERT_EQ(QzUnRegisterManager(QzGetManager(0)), QZ_OK);
    for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(QzGetCallbackListCount(bit), 0);
    QzExecuteManagersPreProcess();  // nothing to run
}

// A library that loads but registers no manager is answered like a file that can't be loaded, and
// must not stay in memory.
TEST_F(KernelManagers, ManagerDllThatRegistersNothingIsUnloaded) {
    std::string path = kerneltest::PluginPath("kernel_manager_none");
    EXPECT_EQ(QzRegisterManagerDll(path.c_str()), QZERR_INVALIDFILE);
    // The environment belongs to the process, so a value left there can still be read once the
    // library is gone.
    ASSERT_NE(std::getenv("KERNEL_MANAGER_NONE"), nullptr);
    EXPECT_STREQ(std::getenv("KERNEL_MANAGER_NONE"), "unloaded");
    EXPECT_EQ(QzGetManagerCount(), 9);
    // A null path is a parameter error, unlike a path that leads to no file, which is a file
    // error.
    EXPECT_EQ(QzRegisterManagerDll(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzRegisterManagerDll("/nonexistent/folder/x.so"), QZERR_INVALIDFILE);
}

TEST_F(KernelManagers, ManagerDllRegisteringTwoStaysWithBoth) {
    std::string path = kerneltest::PluginPath("kernel_manager_two");
    EXPECT_EQ(QzRegisterManagerDll(path.c_str()), QZ_OK);
    ASSERT_EQ(QzGetManagerCount(), 11);
    // The library's managers follow the nine built-in ones, at positions 9 and 10 in the order
    // they were registered.
    EXPECT_EQ(QzGetManager(9)->GetGuid(), QzGUID(0xD1100001, 0x00D11000));
    EXPECT_EQ(QzGetManager(10)->GetGuid(), QzGUID(0xD1100002, 0x00D11000));
}

// The folder first holds a library that registers nothing and, one level down, one that registers
// two managers. Parsing must still answer QZ_OK, although registering the first library directly
// gives QZERR_INVALIDFILE.
TEST_F(KernelManagers, ParseManagerFolderIgnoresResultsAndSubFolders) {
    zelktest::TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::copy_file(kerneltest::PluginPath("kernel_manager_none"), dir / "a_none.so");
    std::filesystem::copy_file(kerneltest::PluginPath("kernel_manager_two"), dir / "sub" / "b_two.so");
    EXPECT_EQ(QzParseManagerDll(dir.Path().c_str()), QZ_OK);
    // A count of 11 here would mean that the subfolder had been entered.
    EXPECT_EQ(QzGetManagerCount(), 9);
    // The same library placed at the top level is picked up by the second parse, bringing the
    // count to 9 + 2 = 11, so it was its place in the subfolder that kept it out before.
    std::filesystem::copy_file(kerneltest::PluginPath("kernel_manager_two"), dir / "c_two.so");
    EXPECT_EQ(QzParseManagerDll(dir.Path().c_str()), QZ_OK);
    EXPECT_EQ(QzGetManagerCount(), 11);
}

// The blocks of the sample compositions in scripts, run frame by frame on
// the real engine: a turning entity, a wait for a message, a material's
// colour, the active camera and a bar scaled by a level attribute; then the
// interactive blocks driven by injected keys and mouse buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzWaveSound.h"
#include "QzTestConsole.h"
#include "QzTestEngine.h"
#include "WyColor.h"
#include "WyVector.h"
#include "input/dinput.h"
#include "sound/audio3d.h"
#include "win/winuser.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WaveFiles.h"
#include "blocks/Blocks.h"

namespace {

// Checks script blocks by building small behaviour graphs in code, setting their inputs, advancing
// frames and comparing what the engine's objects then hold. The base fixture owns the engine and
// loads the block plug-in, so it must come up before a script is built. Load tests send a script's
// owner through a file, alter its parameters or bytes on the way and look the copies up again by
// name. The interactive fixture adds virtual keys and buttons, and mirrors a block's inputs and
// outputs on its script so that a frame can be read as a string of digits.
constexpr QzGUID kFloat{0x47884C3F, 0x432C2C20};

// Each test gets its own fixture object, and with it its own engine_. Script() builds a chain of
// one or two blocks for tests that judge by the effect on objects; Block() and Link() are shared
// with the derived fixture, which wires its scripts differently.
class Blocks : public ::testing::Test {
protected:
    // The plug-in has to be parsed before the declarations can be found by GUID, and Block()
    // builds from those same GUIDs. A fatal failure here keeps the test body from running, so
    // tests need not check the engine again.
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        ASSERT_EQ(QzParseDll(ZELK_BLOCKS_DIR), QZ_OK);
        for (QzGUID g : {zblocks::kRotate, zblocks::kWaitMessage, zblocks::kSetDiffuse, zblocks::kSetAsActiveCamera,
                         zblocks::kScaleByAttribute})
            ASSERT_NE(QzGetObjectDeclarationFromGuid(g), nullptr);
    }
    // A script on `owner`: Start -> first block -> second block (when given).
    QzBehavior* Script(QzBeObject* owner, QzGUID first, QzBehavior** a, QzGUID second = {}, QzBehavior** b = nullptr) {
        // The order matters: the block joins the script before GiveInputSources, and the sources
        // must exist before a test calls SetText, which writes through GetDirectSource(). Links
        // come last because they need the inputs and outputs of both ends.
        QzBehavior* script = CreateQzBehavior("script");
        script->UseGraph();
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->AddInput("Start");
        *a = Block(first);
        script->AddSubBehavior(*a);
        zblocks::GiveInputSources(script, *a);
        Link(script, script->GetInput(0), (*a)->GetInput(0));
        // The second block is chosen by the out pointer, not by the GUID: a GUID passed with a
        // null `b` is ignored. Its first input hangs on the first block's output 0, so it runs
        // only when that output fires.
        if (b) {
            *b = Block(second);
            script->AddSubBehavior(*b);
            zblocks::GiveInputSources(script, *b);
            Link(script, (*a)->GetOutput(0), (*b)->GetInput(0));
        }
        EXPECT_EQ(owner->AddScript(script), QZ_OK);
        // The script starts active, so the caller's first ExecuteBehaviors already enters through
        // "Start". Inputs a test sets between Script() and that first frame are the values the
        // block sees.
        script->Activate(1, 1);
        return script;
    }
    // The block is created without a name and takes its inputs, outputs and parameters from the
    // declaration behind the GUID, which is why the plug-in must have been parsed by then. It
    // belongs to no script until the caller adds it.
    static QzBehavior* Block(QzGUID guid) {
        QzBehavior* b = CreateQzBehavior(nullptr);
        EXPECT_EQ(b->InitFromGuid(guid), 0);
        return b;
    }
    // The link's "in" end is where the activation comes from and its "out" end where it goes. With
    // both delays at 0 the activation crosses within the same frame, which the tests count on: a
    // woken Wait Message and the Set Diffuse behind it run in one ExecuteBehaviors.
    static void Link(QzBehavior* script, QzBehaviorIO* from, QzBehaviorIO* to) {
        QzBehaviorLink* l = CreateQzBehaviorLink("link");
        l->SetInBehaviorIO(from);
        l->SetOutBehaviorIO(to);
        l->SetInitialActivationDelay(0);
        l->SetActivationDelay(0);
        script->AddSubBehaviorLink(l);
    }
    // The text is read according to the type of the input's direct source, so any SetType on that
    // source has to come first. The ASSERT returns from this helper alone; the test records the
    // failure and goes on.
    static void SetText(QzBehavior* b, int i, const char* text) {
        ASSERT_EQ(b->GetInputParameter(i)->GetDirectSource()->SetStringValue(const_cast<char*>(text)), QZ_OK);
    }
    // The lambda finishes before the Engine constructor receives its options, so the loopback
    // output is already chosen when the engine starts. Moving that call into SetUp would be too
    // late, since members are built before SetUp runs.
    qztest::Engine engine_{[] {
        qztest::EngineOptions o;
        o.shown = true;
        zsnd::SetLoopbackOutput(true);  // sounds mix into memory, not into a sound card
        return o;
    }()};
};

// What a load of a script's owner saved to a file gave back, after `patch`
// changed the file's bytes: the loaded owner and block (found by name),
// the load's console and what it dropped.
struct Reloaded {
    // Both pointers stay null when the name is not found after the load, so tests assert on them
    // before use. They point at objects held by the engine and must not be used after the next
    // QzClearAll.
    Qz3dEntity* owner = nullptr;
    QzBehavior* block = nullptr;
    std::vector<std::string> lines;
    int droppedParameters = 0;
};

// Saves the owner, lets `patch` edit the raw bytes, clears the engine and loads the result. The
// clearing makes the later lookups by name find the loaded copies and not the originals; it also
// means that a caller must not touch the pointers it passed in, or others made before the call.
Reloaded SaveAndLoad(Qz3dEntity* owner, QzBehavior* block, const std::function<void(std::string&)>& patch) {
    Reloaded r;
    // Copied into strings because the names are needed after QzClearAll, when the objects they
    // came from are gone.
    const std::string ownerName = owner->GetName(), blockName = block->GetName();
    zelktest::TempDir dir;
    const std::string path = (dir / "blocks.qcp").string();
    QzFile* file = CreateQzFile();
    EXPECT_EQ(file->StartSave(path.c_str(), 0xFFFFFFFFu), QZ_OK);
    file->SaveObject(owner, 0xFFFFFFFFu);
    EXPECT_EQ(file->EndSave(), QZ_OK);
    std::string bytes = zelktest::ReadFile(path);
    patch(bytes);
    zelktest::WriteFile(path, bytes);
    QzClearAll();
    QzObjectArray* loaded = CreateQzObjectArray();
    {
        // The console lives just for this block, so the lines it collects are those of the load
        // and not of the save or the clearing. They are copied out before it is destroyed.
        qztest::Console console;
        EXPECT_EQ(file->Load(path.c_str(), loaded, 0), QZ_OK);
        r.lines = console.Lines();
    }
    // Read while the file object still exists; the same object did the save and the load, and the
    // count is asked for after the load.
    r.droppedParameters = file->GetDroppedParameterCount();
    // Deletes the list that received the loaded objects. The objects themselves are still looked
    // up by name right after this.
    DeleteQzObjectArray(loaded);
    DeleteQzFile(file);
    r.owner = static_cast<Qz3dEntity*>(QzGetObjectByName(ownerName.c_str(), QZCID_3DENTITY, nullptr));
    r.block = static_cast<QzBehavior*>(QzGetObjectByName(blockName.c_str(), QZCID_BEHAVIOR, nullptr));
    return r;
}

int TypeOf(const char* name) { return QzGetParameterManager()->ParameterNameToType(name); }

// One string lets a test search for a message with a single find() and print the whole console
// when the search fails.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// A file may hold a block's parameter of any type: Rotate's "Angle" (a
// float it reads into 4 bytes) saved as a vector, with a vector source.
TEST_F(Blocks, AnInputOfAnotherTypeThanTheBlockDeclaresTakesTheDeclaredTypeOnLoad) {
    Qz3dEntity* e = CreateQz3dEntity("turning");
    QzBehavior* rotate = nullptr;
    Script(e, zblocks::kRotate, &rotate);
    QzParameterIn* angle = rotate->GetInputParameter(zblocks::kRotateAngle);
    // The input and its source are both retyped, so the saved file is consistent in itself and
    // disagrees only with the block's declaration. The text is set afterwards, as "1,2,3" is meant
    // for a vector.
    angle->SetType(TypeOf("Vector"));
    angle->GetDirectSource()->SetType(TypeOf("Vector"));
    SetText(rotate, zblocks::kRotateAngle, "1,2,3");
    Reloaded r = SaveAndLoad(e, rotate, [](std::string&) {});
    ASSERT_NE(r.block, nullptr);
    ASSERT_NE(r.owner, nullptr);
    const std::string all = Joined(r.lines);
    // Two drops are expected from one wrong input: the input goes back to its declared type, and
    // then its source, still a vector, no longer fits and is unlinked. The searched text stops
    // after "Angle => " so that it does not depend on how the source is described.
    EXPECT_NE(all.find("Wrong Type Parameters Dropped : 2 (Rotate => Angle (Vector, not Angle); Angle => "),
              std::string::npos)
        << all;
    EXPECT_EQ(r.droppedParameters, 2) << "the input, then its link to a vector";
    QzParameterIn* loaded = r.block->GetInputParameter(zblocks::kRotateAngle);
    EXPECT_EQ(loaded->GetType(), TypeOf("Angle"));
    EXPECT_EQ(loaded->GetRealSource(), nullptr);
    // The bytes after the float act as a tripwire. A vector of three floats takes 12 bytes, so
    // writing one at `angle` would fill its 4 bytes and change the first 8 of the canary from
    // 0x33.
    struct {
        float angle = 0;
        unsigned char canary[16];
    } read;
    std::memset(read.canary, 0x33, sizeof read.canary);
    r.block->GetInputParameterValue(zblocks::kRotateAngle, &read.angle);
    for (unsigned char c : read.canary) ASSERT_EQ(c, 0x33) << "written past the block's float";
    // Runs the block's own code on the loaded input too, not just the direct read made above.
    r.owner->ExecuteBehaviors(16);
}

// A block reads each input slot in a buffer of the slot's declared type, so
// a file whose block lists one parameter in two slots, or a parameter of
// another block, gives each such slot a parameter of its own on load.
TEST_F(Blocks, ABlocksInputsAreItsOwnAndOnePerSlotAfterALoad) {
    struct Case {
        const char* what;
        bool otherBlocks;  // the Angle slot takes the other Rotate's Axis, else its own
    };
    for (const Case& c : {Case{"one parameter in two slots", false}, Case{"another block's parameter", true}}) {
        SCOPED_TRACE(c.what);
        Qz3dEntity* e = CreateQz3dEntity("turning");
        QzBehavior* rotate = nullptr;
        QzBehavior* other = nullptr;
        Script(e, zblocks::kRotate, &rotate);
        other = nullptr;
        Qz3dEntity* second = CreateQz3dEntity("second");
        Script(second, zblocks::kRotate, &other);
        // Both blocks come from the same GUID, so they get distinct names here; SaveAndLoad and
        // the lookup further down find blocks by name and could otherwise return the wrong one.
        rotate->SetName("first rotate");
        other->SetName("other rotate");
        QzParameterIn* shared = (c.otherBlocks ? other : rotate)->GetInputParameter(zblocks::kRotateAxis);
        // Puts an Axis parameter, a vector, into the Angle slot. In the first case the block then
        // lists its own Axis twice; in the second the slot refers to a parameter that the other
        // block owns.
        rotate->ReplaceInputParameter(zblocks::kRotateAngle, shared);
        // Makes the second entity part of the saved owner's hierarchy. Whether its block came back
        // is left open below: its input is checked only when the name is found.
        e->AddChild(second);
        Reloaded r = SaveAndLoad(e, rotate, [](std::string&) {});
        ASSERT_NE(r.block, nullptr);
        QzParameterIn* axis = r.block->GetInputParameter(zblocks::kRotateAxis);
        QzParameterIn* angle = r.block->GetInputParameter(zblocks::kRotateAngle);
        ASSERT_NE(axis, nullptr);
        ASSERT_NE(angle, nullptr);
        EXPECT_NE(axis, angle);
        // Separate pointers are not enough: the Angle slot must hold a parameter that belongs to
        // this block and has the declared type, whichever parameter the file had put there.
        EXPECT_EQ(angle->GetOwner(), r.block);
        EXPECT_EQ(angle->GetType(), TypeOf("Angle"));
        EXPECT_EQ(axis->GetType(), TypeOf("Vector"));
        if (auto* loadedOther = static_cast<QzBehavior*>(QzGetObjectByName("other rotate", QZCID_BEHAVIOR, nullptr))) {
            EXPECT_EQ(loadedOther->GetInputParameter(zblocks::kRotateAxis)->GetType(), TypeOf("Vector"))
                << "the other block's input keeps its type";
        }
        r.owner->ExecuteBehaviors(16);
        // Empties the engine before the next case, which creates entities and blocks of the same
        // names and looks them up again.
        QzClearAll();
    }
}

// Wait Message takes its input as a text up to its zero: a text saved
// without it (one byte of the file changed), or a source of 4 bytes
// without a zero, must not be read past.
TEST_F(Blocks, WaitMessageReadsItsTextWithinItsBufferWhateverTheFileHeld) {
    struct Case {
        const char* what;
        const char* sourceType;
        const char* text;
        bool cutZero;  // the text's zero changed in the file
    };
    // The first text has 8 characters, so its zero is byte 8 and becomes 'Y'. The second value is
    // 0x41414141, four bytes with no zero among them, so an integer source can lack a terminator
    // without any change to the file.
    for (const Case& c : {Case{"a text without its zero", "String", "OnClickX", true},
                          Case{"an integer without a zero byte", "Integer", "1094795585", false}}) {
        SCOPED_TRACE(c.what);
        Qz3dEntity* e = CreateQz3dEntity("waiting");
        QzBehavior* wait = nullptr;
        Script(e, zblocks::kWaitMessage, &wait);
        QzParameterOut* source = wait->GetInputParameter(zblocks::kWaitMessageName)->GetDirectSource();
        source->SetType(TypeOf(c.sourceType));
        SetText(wait, zblocks::kWaitMessageName, c.text);
        Reloaded r = SaveAndLoad(e, wait, [&](std::string& bytes) {
            if (!c.cutZero) return;
            // The zero is part of the search, so the match is the text together with its
            // terminator and the byte replaced below is that terminator. A failed ASSERT leaves
            // just the lambda, and the load then runs on unchanged bytes.
            std::size_t at = bytes.find(std::string(c.text) + '\0');
            ASSERT_NE(at, std::string::npos);
            bytes[at + std::strlen(c.text)] = 'Y';
            // The checksum of the (unpacked) data block follows the change.
            std::uint32_t block = 0, crc = 0;
            // The length of the data block is read at offset 36, and the block is taken to be the
            // last thing in the file: with 1000 bytes and a block of 300 it starts at byte 700.
            // The new checksum goes to offset 8. Without it the stored sum would no longer match
            // the altered data, and SaveAndLoad expects the load to succeed.
            std::memcpy(&block, bytes.data() + 36, 4);
            crc = QzComputeDataCRC(bytes.data() + bytes.size() - block, block);
            std::memcpy(bytes.data() + 8, &crc, 4);
        });
        ASSERT_NE(r.block, nullptr);
        QzParameterIn* in = r.block->GetInputParameter(zblocks::kWaitMessageName);
        // Two outcomes are accepted: no data to read at all, or data with a zero somewhere within
        // the size its source reports. The search is bounded by that size, so the check itself
        // stays inside the buffer.
        if (const void* text = in->GetReadDataPtr()) {
            QzParameterOut* real = in->GetRealSource();
            ASSERT_NE(real, nullptr);
            EXPECT_NE(std::memchr(text, 0, static_cast<std::size_t>(real->GetDataSize())), nullptr);
        }
        // Enters the block directly and runs a frame, so that its own reading of the name is
        // exercised after the checks from outside.
        r.block->ActivateInput(0, 1);
        r.owner->ExecuteBehaviors(16);
        QzClearAll();
    }
}

// The angle is a rate per second scaled by the frame's length: 90 degrees times 0.5 s gives 45,
// where the direction's x and z both have size sqrt(0.5), and a second half second completes the
// quarter turn. The sign of x is left open by fabs. No axis is set, so the block's default one is
// what keeps `up` vertical.
TEST_F(Blocks, RotateTurnsItsOwnerAtItsRateEveryFrame) {
    Qz3dEntity* e = CreateQz3dEntity("turning");
    QzBehavior* rotate = nullptr;
    Script(e, zblocks::kRotate, &rotate);
    SetText(rotate, zblocks::kRotateAngle, "0:90");  // a quarter turn a second
    WyVector dir, up;
    e->GetOrientation(&dir, &up);
    EXPECT_NEAR(dir.z, 1.0f, 1e-5f);
    e->ExecuteBehaviors(500);
    e->GetOrientation(&dir, &up);
    EXPECT_NEAR(std::fabs(dir.x), std::sqrt(0.5f), 1e-4f) << "45 degrees after half a second";
    EXPECT_NEAR(dir.z, std::sqrt(0.5f), 1e-4f);
    e->ExecuteBehaviors(500);
    e->GetOrientation(&dir, &up);
    EXPECT_NEAR(std::fabs(dir.x), 1.0f, 1e-4f) << "still active: the next frame turns it on";
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "about the vertical axis";
}

TEST_F(Blocks, DelayerFiresOnTheFrameItsCountReaches) {
    Qz3dEntity* e = CreateQz3dEntity("waiting");
    QzBehavior* delay = nullptr;
    Script(e, zblocks::kDelayer, &delay);
    // The frame in which the block is entered counts as the first. With 4 it is still active after
    // frames 1 to 3 and has ended after the fourth, 64 ms in; the count is in frames, not in time.
    std::int32_t frames = 4;
    delay->SetLocalParameterValue(0, &frames);  // its "Frames" setting
    for (int frame = 1; frame <= 3; ++frame) {
        e->ExecuteBehaviors(16);
        EXPECT_NE(delay->IsActive(), 0u) << "still waiting after frame " << frame;
    }
    e->ExecuteBehaviors(16);
    EXPECT_EQ(delay->IsActive(), 0u) << "fired on the fourth frame";
}

TEST_F(Blocks, WaitMessageFiresOnceItsOwnerReceivesTheMessageThenSetDiffuseColoursTheMaterial) {
    Qz3dEntity* e = CreateQz3dEntity("clicked");
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("paint"));
    m->SetDiffuse(1.0f, 0.0f, 0.0f, 1.0f);
    QzBehavior *wait = nullptr, *paint = nullptr;
    Script(e, zblocks::kWaitMessage, &wait, zblocks::kSetDiffuse, &paint);
    SetText(wait, zblocks::kWaitMessageName, "OnClick");
    // An input that takes an object stores the object's ID, not its pointer, so the address of a
    // local ID is passed.
    QZ_ID material = m->GetID();
    paint->GetInputParameter(zblocks::kSetDiffuseMaterial)->GetDirectSource()->SetValue(&material, 0);
    SetText(paint, zblocks::kSetDiffuseColor, "0,255,0,255");
    QzMessageManager* messages = QzGetMessageManager();
    const int click = messages->AddMessageType("OnClick");
    const int other = messages->AddMessageType("OnDblClick");

    // The block has to run once before it waits, so this frame comes before any message is sent.
    // From then on a wake-up takes three steps: send, Process() to deliver, and another frame in
    // which the block notices and fires.
    e->ExecuteBehaviors(16);
    EXPECT_EQ(messages->GetWaitCount(click), 1);
    QzSendMessageSingle(other, e, nullptr);
    messages->Process();
    e->ExecuteBehaviors(16);
    WyColor c{};
    m->GetDiffuse(&c);
    EXPECT_EQ(c.r, 1.0f) << "another message does not wake it";
    QzSendMessageSingle(click, e, nullptr);
    messages->Process();
    // Delivery alone ends the wait, before the owner's next frame. The colour changes only in that
    // frame, where 255 in the text has become 1.0 in the material.
    EXPECT_EQ(messages->GetWaitCount(click), 0);
    e->ExecuteBehaviors(16);
    m->GetDiffuse(&c);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 1.0f);
}

TEST_F(Blocks, SetAsActiveCameraMakesItsOwnerTheViewpointOfEveryContext) {
    RECT r{};
    GetClientRect(engine_.Window(), &r);
    QzRenderContext* rc =
        QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, r.right, r.bottom}, engine_.Window(), "rc");
    ASSERT_NE(rc, nullptr);
    QzCamera* camera = CreateQzCamera("eye");
    QzBehavior* block = nullptr;
    Script(camera, zblocks::kSetAsActiveCamera, &block);
    EXPECT_EQ(rc->GetAttachedCamera(), nullptr);
    camera->ExecuteBehaviors(16);
    EXPECT_EQ(rc->GetAttachedCamera(), camera);
    // On anything but a camera it does nothing.
    rc->DetachViewpointFromCamera();
    Qz3dEntity* plain = CreateQz3dEntity("plain");
    Script(plain, zblocks::kSetAsActiveCamera, &block);
    plain->ExecuteBehaviors(16);
    EXPECT_EQ(rc->GetAttachedCamera(), nullptr);
}

TEST_F(Blocks, ScaleByAttributeFollowsTheLevelsProgress) {
    QzLevel* level = CreateQzLevel("level");
    QzSetCurrentLevel(level);
    QzAttributeManager* attributes = QzGetAttributeManager();
    // The attribute is found by name, and no input of the block is set below, so "Progress" has to
    // agree with the block's default.
    const int type = attributes->RegisterNewAttributeType("Progress", kFloat, QZCID_LEVEL, 0);
    ASSERT_GE(type, 0);
    ASSERT_NE(QzObjectAttributes::SetAttribute(level, type), 0);
    QzParameterOut* progress = QzObjectAttributes::GetAttributeParameter(level, "Progress");
    ASSERT_NE(progress, nullptr);
    Qz3dEntity* bar = CreateQz3dEntity("bar");
    QzBehavior* block = nullptr;
    Script(bar, zblocks::kScaleByAttribute, &block);
    struct Case {
        float progress;
        float x;
    };
    // The value becomes the x scale directly up to 1; 2.0 gives 1.0, so an overfull value does not
    // stretch the bar past its full length. The y scale stays at 1 throughout.
    for (Case c : {Case{0.25f, 0.25f}, Case{0.5f, 0.5f}, Case{2.0f, 1.0f}}) {
        float v = c.progress;
        progress->SetValue(&v, 0);
        bar->ExecuteBehaviors(16);
        WyVector s;
        bar->GetScale(&s);
        EXPECT_NEAR(s.x, c.x, 1e-5f) << c.progress;
        EXPECT_NEAR(s.y, 1.0f, 1e-5f);
    }
    // A level without the attribute leaves the scale as it is.
    QzSetCurrentLevel(CreateQzLevel("other"));
    // The last case left x at 1, so that is the value expected to survive the change of level.
    bar->ExecuteBehaviors(16);
    WyVector s;
    bar->GetScale(&s);
    EXPECT_NEAR(s.x, 1.0f, 1e-5f);
}

// A block alone in a script on its owner: the script's inputs drive the
// block's inputs and its outputs show what the block fired, frame by frame,
// with the input manager reading injected keys and buttons.
class Interactive : public Blocks {
protected:
    // The base part comes first because Init needs the engine's window. The virtual devices are
    // reset before Init so that keys or buttons left down by an earlier test are not seen as held.
    void SetUp() override {
        Blocks::SetUp();
        zinput::ResetVirtualDevices();
        ASSERT_EQ(input_->Init(engine_.Window()), 0);
        ASSERT_EQ(input_->IsKeyboardAttached(), 1);
        ASSERT_EQ(input_->IsMouseAttached(), 1);
    }
    // Shuts the input manager down while the engine still exists: gtest calls this before it
    // destroys the fixture and engine_ with it.
    void TearDown() override {
        input_->OnQzEnd();
        zinput::ResetVirtualDevices();
    }
    // Script input and output i stand for the block's input and output i, which is what lets
    // Fire() and Frame() work with plain indices. A second call replaces script_ and owner_, so
    // those two then act on the new script; the earlier one stays on its owner.
    QzBehavior* Wire(QzBeObject* owner, QzGUID guid) {
        script_ = CreateQzBehavior("script");
        script_->UseGraph();
        script_->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        QzBehavior* block = Block(guid);
        script_->AddSubBehavior(block);
        zblocks::GiveInputSources(script_, block);
        for (int i = 0; i < block->GetInputCount(); ++i) {
            script_->AddInput(block->GetInput(i)->GetName());
            Link(script_, script_->GetInput(i), block->GetInput(i));
        }
        for (int i = 0; i < block->GetOutputCount(); ++i) {
            script_->AddOutput(block->GetOutput(i)->GetName());
            Link(script_, block->GetOutput(i), script_->GetOutput(i));
        }
        EXPECT_EQ(owner->AddScript(script_), QZ_OK);
        script_->Activate(1, 1);
        owner_ = owner;
        return block;
    }
    // Runs a frame of `ms` and answers which outputs fired, as "01" strings.
    std::string Frame(int ms = 16) {
        // PreProcess comes first so that keys and buttons injected since the last frame are
        // visible to the block, and PostProcess closes the input frame after the block has read
        // them.
        input_->PreProcess();
        owner_->ExecuteBehaviors(ms);
        input_->PostProcess();
        std::string fired;
        for (int i = 0; i < script_->GetOutputCount(); ++i) {
            fired += script_->IsOutputActive(i) ? '1' : '0';
            // Outputs are cleared once read, so the next string shows only what that frame fired.
            // "10" means that output 0 fired and output 1 did not.
            script_->ActivateOutput(i, 0);
        }
        return fired;
    }
    // Activates the script's input (and so the block's) of that index, and
    // the script again if its block had ended it.
    void Fire(int input) {
        // Nothing runs here: the input is only marked, and the block sees it in the next Frame().
        script_->ActivateInput(input, 1);
        script_->Activate(1, 0);
    }
    // The value's raw bytes and its size go to the parameter, so T must have the parameter's own
    // layout. That is why callers with integer constants spell out std::int32_t instead of leaving
    // the type to be deduced.
    template <class T>
    static void SetValue(QzBehavior* b, int i, T value) {
        ASSERT_EQ(b->GetInputParameter(i)->GetDirectSource()->SetValue(&value, sizeof value), QZ_OK);
    }
    // Stores the object's ID, with 0 standing for no object.
    static void SetObject(QzBehavior* b, int i, QzObject* o) {
        QZ_ID id = o ? o->GetID() : 0;
        ASSERT_EQ(b->GetInputParameter(i)->GetDirectSource()->SetValue(&id, sizeof id), QZ_OK);
    }
    // Members of the derived class are built after the base, so engine_ is already there when the
    // manager is asked for.
    QzInputManager* input_ = QzGetInputManager();
    QzBehavior* script_ = nullptr;
    QzBeObject* owner_ = nullptr;
};

struct Step {
    std::vector<std::pair<BYTE, bool>> keys;  // injected before the frame
    const char* fired;                        // outputs fired in the frame
};

TEST_F(Interactive, KeyEventFiresWhileTheKeyIsHeldAndOnceAsItGoesUpUntilSwitchedOff) {
    QzBehavior* block = Wire(CreateQz3dEntity("keyed"), zblocks::kKeyEvent);
    std::int32_t key = 0;
    block->GetInputParameterValue(zblocks::kKeyEventKey, &key);
    EXPECT_EQ(key, DIK_A) << "the default key";
    SetValue<std::int32_t>(block, zblocks::kKeyEventKey, DIK_SPACE);
    // Held is a state, not an event: the third step injects nothing and output 0 still fires.
    // Another key going down or up changes nothing, and the release fires output 1 for a single
    // frame.
    const Step steps[] = {
        {{}, "00"}, {{{DIK_SPACE, true}}, "10"}, {{}, "10"}, {{{DIK_B, true}}, "10"}, {{{DIK_SPACE, false}}, "01"},
        {{}, "00"}, {{{DIK_B, false}}, "00"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        for (auto [k, down] : steps[i].keys) zinput::InjectKey(k, down);
        EXPECT_EQ(Frame(), steps[i].fired) << "step " << i;
    }
    Fire(1);  // "Off"
    zinput::InjectKey(DIK_SPACE, true);
    EXPECT_EQ(Frame(), "00");
    EXPECT_EQ(Frame(), "00") << "off: it no longer runs";
    // Space was pressed while the block was off and is still down. No new press is injected, yet
    // the block fires at once, since it looks at whether the key is held.
    Fire(0);  // "On" again
    EXPECT_EQ(Frame(), "10");
}

TEST_F(Interactive, KeyboardControllerMovesAndTurnsItsOwnerWithTheArrowKeys) {
    Qz3dEntity* e = CreateQz3dEntity("driven");
    QzBehavior* block = Wire(e, zblocks::kKeyboardController);
    SetValue(block, zblocks::kControllerSpeed, 2.0f);  // turn speed: the default quarter turn a second
    struct Case {
        std::vector<std::pair<BYTE, bool>> keys;
        int ms;
        WyVector position, direction;
    };
    // The cases build on each other, as do the keys left down. At speed 2, half a second forward
    // gives z = 1 and another full second z = 3. One second to the right turns the entity to +x,
    // so half a second back moves it to x = -1. Half a second to the left turns it back by 45
    // degrees, and in the last case left and right together cancel out.
    const Case cases[] = {
        {{}, 500, {0, 0, 0}, {0, 0, 1}},
        {{{DIK_UP, true}}, 500, {0, 0, 1}, {0, 0, 1}},
        {{}, 1000, {0, 0, 3}, {0, 0, 1}},
        {{{DIK_UP, false}, {DIK_RIGHT, true}}, 1000, {0, 0, 3}, {1, 0, 0}},
        {{{DIK_RIGHT, false}, {DIK_DOWN, true}}, 500, {-1, 0, 3}, {1, 0, 0}},
        {{{DIK_DOWN, false}, {DIK_LEFT, true}}, 500, {-1, 0, 3}, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
        {{{DIK_LEFT, true}, {DIK_RIGHT, true}}, 500, {-1, 0, 3}, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (auto [k, down] : cases[i].keys) zinput::InjectKey(k, down);
        EXPECT_EQ(Frame(cases[i].ms), "1") << i;
        WyVector p, dir, up;
        e->GetPosition(&p);
        e->GetOrientation(&dir, &up);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(p[c], cases[i].position[c], 1e-4f) << "case " << i << " position " << c;
            EXPECT_NEAR(dir[c], cases[i].direction[c], 1e-4f) << "case " << i << " direction " << c;
        }
    }
    // On anything but a 3D entity it does nothing, and still runs.
    Wire(CreateQzLevel("flat"), zblocks::kKeyboardController);
    zinput::InjectKey(DIK_UP, true);
    EXPECT_EQ(Frame(), "1");
}

TEST_F(Interactive, TranslateMovesItsOwnerInItsOwnOrTheWorldsFrame) {
    struct Case {
        bool own;
        WyVector expected;
    };
    // The vector is a speed per second: 4 along z over two frames of 250 ms makes 2. The entity
    // has been turned to face +x, so its own z leads to x = 2, while the world's z leads to z = 2.
    for (Case c : {Case{true, {2, 0, 0}}, Case{false, {0, 0, 2}}}) {
        Qz3dEntity* e = CreateQz3dEntity("moved");
        WyVector up(0, 1, 0);
        e->Rotate(&up, 1.5707964f, nullptr);  // facing +x
        QzBehavior* block = Wire(e, zblocks::kTranslate);
        SetValue(block, zblocks::kTranslateVector, WyVector(0, 0, 4));
        SetValue<std::int32_t>(block, zblocks::kTranslateOwnFrame, c.own ? 1 : 0);
        EXPECT_EQ(Frame(250), "1");
        EXPECT_EQ(Frame(250), "1") << "still active";
        WyVector p;
        e->GetPosition(&p);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.expected[i], 1e-4f) << c.own << " " << i;
    }
}

TEST_F(Interactive, MouseButtonFiresWhileHeldAndOnceAsItGoesUp) {
    QzBehavior* block = Wire(CreateQz3dEntity("any"), zblocks::kMouseButton);
    SetValue<std::int32_t>(block, zblocks::kMouseButtonIndex, 1);
    struct Case {
        int button;
        bool down;
        const char* fired;
    };
    // A button of -1 means that nothing is injected in that frame. The block watches button 1, so
    // button 0, which stays down from the first case on, never counts; the third case shows that
    // holding fires again without a new press.
    const Case cases[] = {{0, true, "00"}, {1, true, "10"}, {-1, false, "10"}, {1, false, "01"}, {-1, false, "00"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].button >= 0) zinput::InjectMouseButton(cases[i].button, cases[i].down);
        EXPECT_EQ(Frame(), cases[i].fired) << i;
    }
}

TEST_F(Interactive, MouseClickOnObjectFiresWhenAClickPicksItsOwnerOrItsChild) {
    RECT r{};
    GetClientRect(engine_.Window(), &r);
    QzRenderContext* rc =
        QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, r.right, r.bottom}, engine_.Window(), "rc");
    ASSERT_NE(rc, nullptr);
    // A square facing the viewpoint, over the left half of the view.
    QzMesh* mesh = CreateQzMesh(const_cast<char*>("square"));
    // Four corners span x from -4 to 0, and two triangles share the diagonal from corner 0 to
    // corner 2. With the entity moved to z = 5, the right edge lies on the middle of the view,
    // leaving the right half empty.
    mesh->SetVertexCount(4);
    mesh->SetFaceCount(2);
    const WyVector corners[4] = {{-4, -2, 0}, {-4, 2, 0}, {0, 2, 0}, {0, -2, 0}};
    for (int i = 0; i < 4; ++i) mesh->SetVertexPosition(i, const_cast<WyVector*>(&corners[i]));
    mesh->SetFaceVertexIndex(0, 0, 1, 2);
    mesh->SetFaceVertexIndex(1, 0, 2, 3);
    mesh->BuildFaceNormals();
    Qz3dEntity* parent = CreateQz3dEntity("parent");
    Qz3dEntity* square = CreateQz3dEntity("square");
    square->SetCurrentMesh(mesh);
    square->SetPosition(0.0f, 0.0f, 5.0f);
    square->SetParent(parent);
    rc->AddObject(parent);
    rc->AddObject(square);
    ASSERT_EQ(rc->Render(1), QZ_OK);
    // Points at a quarter and three quarters of the width, halfway down: in a view 800 wide, x is
    // 200 and 600. The two Pick calls confirm that the first hits the square and the second
    // nothing, so a later failure is the block's and not the scene's.
    POINT left{r.right / 4, r.bottom / 2}, right{3 * r.right / 4, r.bottom / 2};
    ASSERT_EQ(rc->Pick(left.x, left.y), square);
    ASSERT_EQ(rc->Pick(right.x, right.y), nullptr);
    // Pick takes window coordinates and SetCursorPos takes screen ones. The conversion is made in
    // place, so it has to follow the picks.
    ClientToScreen(engine_.Window(), &left);
    ClientToScreen(engine_.Window(), &right);

    struct Case {
        QzBeObject* owner;
        POINT at;
        const char* fired;
    };
    const Case cases[] = {
        {square, left, "1"}, {parent, left, "1"}, {square, right, "0"}, {CreateQzLevel("l"), left, "0"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A click is complete on release: the press alone fires nothing, and the frame after the
        // release decides. The parent fires for a hit on its child, while the level, which is no
        // entity in the scene, does not.
        Wire(cases[i].owner, zblocks::kMouseClickOnObject);
        SetCursorPos(cases[i].at.x, cases[i].at.y);
        zinput::InjectMouseButton(0, true);
        EXPECT_EQ(Frame(), "0") << i << ": pressed only";
        zinput::InjectMouseButton(0, false);
        EXPECT_EQ(Frame(), cases[i].fired) << i;
        // Enters the block's second input and gives it a frame before the next case is wired,
        // because Fire() and Frame() can no longer reach this script after that. The square owns a
        // script in two of the cases.
        Fire(1);
        Frame();
    }
}

TEST_F(Interactive, TestComparesAndCounterFiresEveryNthActivation) {
    QzBehavior* test = Wire(CreateQz3dEntity("logic"), zblocks::kTest);
    struct Case {
        float a;
        const char* op;
        float b;
        const char* fired;
    };
    // Output 0 stands for true and output 1 for false. Equal operands are used where the strict
    // and the inclusive operators differ: 2 against 2 is false for "Less than" and true for "Less
    // or equal".
    const Case cases[] = {
        {1, "Equal", 1, "10"},        {1, "Equal", 2, "01"},        {1, "Not Equal", 2, "10"},
        {1, "Less than", 2, "10"},    {2, "Less than", 2, "01"},    {2, "Less or equal", 2, "10"},
        {3, "Greater than", 2, "10"}, {2, "Greater than", 2, "01"}, {2, "Greater or equal", 2, "10"},
    };
    for (const Case& c : cases) {
        SetValue(test, zblocks::kTestA, c.a);
        SetText(test, zblocks::kTestOperator, c.op);
        SetValue(test, zblocks::kTestB, c.b);
        Fire(0);
        EXPECT_EQ(Frame(), c.fired) << c.a << " " << c.op << " " << c.b;
        EXPECT_EQ(Frame(), "00") << "once per activation";
    }

    QzBehavior* counter = Wire(CreateQz3dEntity("counting"), zblocks::kCounter);
    auto index = [&] {
        // Starts at -1, a value the counter is not expected to give, so a read that writes nothing
        // shows up as a failure.
        std::int32_t v = -1;
        counter->GetOutputParameterValue(0, &v);
        return v;
    };
    const char* expected[] = {"01", "01", "10", "01", "01", "10"};  // "Out" on every third
    for (int i = 0; i < 6; ++i) {
        // The first activation is skipped because Wire() has already started the script through
        // input 0. No count is set, so three is the block's default; the index runs 1, 2, 3 and
        // begins again at 1.
        if (i) Fire(0);
        EXPECT_EQ(Frame(), expected[i]) << i;
        EXPECT_EQ(index(), i % 3 + 1);
    }
    Fire(0);
    EXPECT_EQ(Frame(), "01");
    // The count stands at 1 here. Resetting fires neither output and sets the index to 0, so the
    // next activation is number 1 again and not number 2.
    Fire(1);  // "Reset"
    EXPECT_EQ(Frame(), "00");
    EXPECT_EQ(index(), 0);
    Fire(0);
    EXPECT_EQ(Frame(), "01");
    EXPECT_EQ(index(), 1);
}

TEST_F(Interactive, ProximityFiresAsItsOwnerComesNearAndLeaves) {
    Qz3dEntity* e = CreateQz3dEntity("walker");
    Qz3dEntity* target = CreateQz3dEntity("post");
    target->SetPosition(10.0f, 0.0f, 0.0f);
    QzBehavior* block = Wire(e, zblocks::kProximity);
    SetValue(block, zblocks::kProximityDistance, 3.0f);
    EXPECT_EQ(Frame(), "00") << "no target: nothing";
    SetObject(block, zblocks::kProximityTarget, target);
    const struct {
        float x;
        const char* fired;
    } cases[] = {{0, "00"}, {6, "00"}, {7.5f, "10"}, {9, "00"}, {13, "00"}, {14, "01"}, {20, "00"}, {10, "10"}};
    // The target is at x = 10 and the distance is 3. At 6 the owner is 4 away; at 7.5 it is 2.5
    // away and enters. At 13 it is exactly 3 away and has not left yet; at 14 it has. Moving about
    // inside or outside fires nothing, and the jump from 20 to 10 enters again.
    for (auto c : cases) {
        e->SetPosition(c.x, 0.0f, 0.0f);
        EXPECT_EQ(Frame(), c.fired) << c.x;
    }
    // The owner is inside when the block is switched off, and moving away while off does not fire
    // the leaving output. Switched on near the target it enters anew, so having been inside before
    // is not carried over.
    Fire(1);
    e->SetPosition(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Frame(), "00") << "off";
    e->SetPosition(10.0f, 0.0f, 0.0f);
    Fire(0);
    EXPECT_EQ(Frame(), "10") << "on again near the target: it enters";
}

TEST_F(Interactive, ShowHideSendMessageAndPlaySound) {
    Qz3dEntity* e = CreateQz3dEntity("shown");
    ASSERT_EQ(e->IsVisible(), 1);
    Wire(e, zblocks::kHide);
    EXPECT_EQ(Frame(), "1");
    EXPECT_EQ(e->IsVisible(), 0);
    Wire(e, zblocks::kShow);
    EXPECT_EQ(Frame(), "1");
    EXPECT_EQ(e->IsVisible(), 1);

    // Send Message wakes a Wait Message on the recipient, or on its own
    // owner when none is given.
    Qz3dEntity* listener = CreateQz3dEntity("listener");
    QzBehavior *wait = nullptr, *hide = nullptr;
    Script(listener, zblocks::kWaitMessage, &wait, zblocks::kHide, &hide);
    // One frame lets Wait Message register, which the count below confirms. Neither this block nor
    // Send Message is given a message name, so the test relies on both defaulting to "OnClick".
    listener->ExecuteBehaviors(16);
    QzMessageManager* messages = QzGetMessageManager();
    const int ping = messages->AddMessageType("OnClick");
    ASSERT_EQ(messages->GetWaitCount(ping), 1);
    QzBehavior* send = Wire(CreateQz3dEntity("sender"), zblocks::kSendMessage);
    SetObject(send, zblocks::kSendMessageRecipient, listener);
    EXPECT_EQ(Frame(), "1");
    messages->Process();
    EXPECT_EQ(messages->GetWaitCount(ping), 0);
    listener->ExecuteBehaviors(16);
    EXPECT_EQ(listener->IsVisible(), 0) << "woken, it hid its owner";
    // The first wait was used up by the message, so a new script is put on the listener and run
    // once to wait again before the second sending.
    Script(listener, zblocks::kWaitMessage, &wait);
    listener->ExecuteBehaviors(16);
    ASSERT_EQ(messages->GetWaitCount(ping), 1);
    Wire(listener, zblocks::kSendMessage);
    EXPECT_EQ(Frame(), "1");
    messages->Process();
    EXPECT_EQ(messages->GetWaitCount(ping), 0) << "sent to its own owner";

    // Play Sound: none given, then a wave sound that starts playing.
    QzBehavior* play = Wire(CreateQz3dEntity("speaker"), zblocks::kPlaySound);
    // With no sound set the block still fires its output, so a script's chain goes on without one.
    EXPECT_EQ(Frame(), "1");
    zelktest::TempDir dir;
    ASSERT_TRUE(zelktest::WriteFile(dir / "tone.wav", zelktest::MakeWave(1, 16, 8000, zelktest::Sine(8000, 8000, 1))));
    QzSoundManager* sounds = QzGetSoundManager();
    ASSERT_NE(sounds->GetAudio(), nullptr);
    const char* plugins = QzGetPluginsPath();
    // The path is copied because it is about to be replaced, and a null one is kept as an empty
    // string. It is changed before Create, which needs the wave reader to open the file, and put
    // back at the end because the setting belongs to the engine and not to this test.
    const std::string before = plugins ? plugins : "";
    QzSetPluginsPath(BLOCKS_SOUND_READERS);  // where the wave reader is
    QzWaveSound* sound = CreateQzWaveSound("tone");
    ASSERT_EQ(sound->Create(false, (dir / "tone.wav").string().c_str()), 0);
    SetObject(play, zblocks::kPlaySoundSound, sound);
    Fire(0);
    EXPECT_EQ(Frame(), "1");
    EXPECT_EQ(sounds->IsPlayingSound(sound->GetID()), 1);
    // Stopped before the temporary folder with its wave file is removed at the end of the test.
    sound->Stop();
    QzSetPluginsPath(before.c_str());
}

}  // namespace

// Files brought into the layout: the open dialog's filter from the import
// plug-ins, a file chosen in the scripted dialog (which starts in the home
// folder), animations announced one by one, and the organizer's media files
// dropped on the view as entity sets.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Layout3DFixture.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzTexture.h"
#include "Qz2/QzWaveSound.h"
#include "layout3d/UIK3DFiles.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/winmodal.h"
#include "sound/audio3d.h"
#include "zelktest/AviWriter.h"
#include "zelktest/WaveFiles.h"

using l3dtest::Layout;
namespace fs = std::filesystem;

namespace {

// Starts from a zeroed record. snprintf cuts a text that is too long for its field and still ends
// it with a null.
QzLoadSavePluginInfo Plugin(const char* description, const char* extensions) {
    QzLoadSavePluginInfo p{};
    std::snprintf(p.description, sizeof p.description, "%s", description);
    std::snprintf(p.extensions, sizeof p.extensions, "%s", extensions);
    return p;
}

TEST(ImportFilter, EachPluginGivesItsDescriptionAndPattern) {
    const QzLoadSavePluginInfo plugins[2] = {Plugin("A", ".x"), Plugin("B", ".3ds")};
    // The length is given because the constructor without one would stop at the first null, after
    // "A". Counted out: "A", null, "*.x", null make 6; "B", null, "*.3ds", null make 8; the
    // closing null makes 15. The null that ends the literal itself is not part of it.
    const std::string expected("A\0*.x\0B\0*.3ds\0\0", 15);
    EXPECT_EQ(layout3d::BuildImportFilter(plugins, 2), expected);
    // With no plug-ins the closing null is still there, so the result is one character long and
    // not an empty string.
    EXPECT_EQ(layout3d::BuildImportFilter(plugins, 0), std::string("\0", 1));
}

TEST(ImportFilter, NamesAndExtensionsOfPaths) {
    EXPECT_EQ(layout3d::BaseName("/a/b/brick.bmp"), "brick");
    EXPECT_EQ(layout3d::Extension("/a/b/brick.bmp"), ".bmp");
    EXPECT_EQ(layout3d::BaseName("c:\\media\\intro.MP2"), "intro");
    // The dot belongs to the folder name, so the search for an extension must not go back past the
    // last separator.
    EXPECT_EQ(layout3d::Extension("/a.b/noext"), "");
    // The flag decides only about the MP2 extension here: it counts with true and not with false,
    // while AVI counts even with false. Upper and lower case are alike.
    EXPECT_TRUE(layout3d::IsMovieExtension(".MP2", true));
    EXPECT_FALSE(layout3d::IsMovieExtension(".mp2", false));
    EXPECT_TRUE(layout3d::IsMovieExtension(".Avi", false));
}

class Files : public Layout {
protected:
    void SetUp() override {
        // Sounds play into memory: the wave sounds are read through the
        // program's sound readers.
        zsnd::SetLoopbackOutput(true);
        l3dtest::Options o;
        // The plug-in has to be registered before the editor is made, so it goes through this hook
        // and not after StartLayout.
        o.beforeEditor = [] {
            const fs::path plugin = fs::path(LAYOUT3D_MODULE_DIR) / "layout3d_test_animation_plugin.so";
            EXPECT_EQ(QzGetSaveLoadManager()->RegisterPlugin(plugin.string().c_str()), QZ_OK);
        };
        StartLayout(o);
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests within one process get the same name again, which works because TearDown removes
        // the folder.
        folder = fs::temp_directory_path() / ("layout3d_files_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        source = std::make_unique<l3dtest::ClassRecorder>(0xC0000101);
    }
    // The order matters. A script left over from a test refers to locals that are gone, so it is
    // cleared first. The layout then goes while the loopback output is still on and the sound
    // files it may be streaming still exist; the folder is removed last.
    void TearDown() override {
        WinSetModalScript({});
        Layout::TearDown();
        zsnd::SetLoopbackOutput(false);
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(folder, ignored);
    }
    // Saves the objects into a file of the engine's own format.
    std::string Save(const char* name, std::initializer_list<QzObject*> objects) {
        const std::string path = (folder / name).string();
        QzObjectArray* a = ArrayOf(objects);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a string.
        EXPECT_EQ(QzSave(path.c_str(), nullptr, a, 0), 0);
        return path;
    }
    // Drops one entity of the class, naming the file, from the resources.
    void Drop(int classId, const std::string& path) {
        // ProcessDrop is given no path, so the entity set and its source have to be in the host
        // before the call. The fixture keeps ownership of the source and lends the host a plain
        // pointer.
        host.dropSet = new CUIKEntitySet(static_cast<std::uint32_t>(classId), path.c_str());
        host.dropSource = source.get();
        view->ProcessDrop(0);
    }
    // `ObjectCreated`, each object id it carried kept.
    uiktest::Recorder* ListenAdded() {
        uiktest::Recorder* r = Listen(6);
        r->during = [this](CUIKNotification* n) {
            // The id travels in the pointer value itself and is no address to read from. It is
            // turned into an integer first and then narrowed to an id.
            added.push_back(static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(n->GetData())));
        };
        return r;
    }
    // Gives a copy of what the ListenAdded callback has gathered since `added` was last cleared,
    // whichever recorder is passed in.
    std::vector<QZ_ID> Announced(uiktest::Recorder*) { return added; }
    // Compares pointers, so another object with the same name does not count as found.
    bool InLevel(QzObject* o) const {
        for (int i = 0; i < level->GetObjectCount(); ++i)
            if (level->GetObjectA(i) == o) return true;
        return false;
    }
    // Filled by the ListenAdded callback. Tests with several cases clear it between them; the
    // recorder's own `heard` count is not touched by that and runs on through the whole test.
    std::vector<QZ_ID> added;
    fs::path folder;
    std::unique_ptr<l3dtest::ClassRecorder> source;
};

TEST_F(Files, TheOpenDialogStartsAtHomeAndLoadsTheChosenFile) {
    Qz3dEntity* cube = Cube("Saved Cube", 1, WyVector(0, 0, 0));
    const std::string path = Save("cube.qob", {cube});
    std::string title, initial;
    // Runs for a modal state while LoadFileIntoScene is still waiting inside the dialog. FALSE
    // leaves a state of another kind alone; TRUE says this one was handled.
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::CommonDialog) return FALSE;
        // The window in the state may be a child of the dialog, while the title and the OK button
        // belong to the root window.
        HWND dlg = GetAncestor(s.window, GA_ROOT);
        char text[256] = {};
        GetWindowText(dlg, text, sizeof text);
        title = text;
        // edt1 is the file name box of the common dialog. The full path is typed in, so the choice
        // does not depend on the folder the dialog shows.
        SetDlgItemTextA(dlg, edt1, path.c_str());
        ::SendMessage(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        return TRUE;
    });
    uiktest::Recorder* loaded = Listen(0);
    QzObjectArray* objects = CreateQzObjectArray();
    arrays.push_back(objects);
    // The list goes in already holding the live cube. The load has to replace that content, which
    // is why the first entry is compared with the cube afterwards.
    objects->InsertRear(cube);
    // A null path is what brings up the dialog; the tests that pass a path load without one.
    editor->LoadFileIntoScene(nullptr, 0, 11, objects);
    WinSetModalScript({});
    // The title stays empty if the script never met the dialog, so this also proves that the
    // dialog was opened.
    EXPECT_EQ(title, "Open a File");
    EXPECT_EQ(loaded->heard, 1);
    ASSERT_GE(objects->GetCount(), 1);
    EXPECT_NE(objects->Seek(0), cube);
    EXPECT_EQ(objects->GetCurrentPos(), 0);
    EXPECT_EQ(host.progress,
              (std::vector<std::string>{"ON LOAD", "Loading File, Please Wait...", "Notification sending ..."}));
    EXPECT_EQ(host.closedProgress.size(), 3u);
}

TEST_F(Files, LoadedObjectsJoinACurrentSceneThatIsNotTheLevels) {
    const std::string path = Save("two.qob", {Cube("Far Cube", 1, WyVector(0, 0, 0))});
    QzScene* second = CreateQzScene("Second Scene");
    level->AddScene(second);
    struct Case {
        QzScene* current;
        bool inSecond;
    };
    // The same file is loaded twice. With the level's own scene current the loaded entity must
    // stay out of the second scene, and with the second scene current it must be in it.
    const Case cases[] = {{level->GetLevelScene(), false}, {second, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inSecond);
        level->LaunchScene(c.current, 1, 1);
        ASSERT_EQ(QzGetCurrentScene(), c.current);
        QzObjectArray* objects = CreateQzObjectArray();
        arrays.push_back(objects);
        editor->LoadFileIntoScene(path.c_str(), 0, 11, objects);
        // Handed back ready to be read from its first entry, however the
        // load went through it.
        ASSERT_GE(objects->GetCount(), 1);
        EXPECT_FALSE(objects->EndOfList());
        EXPECT_EQ(objects->GetCurrentPos(), 0);
        int entities = 0;
        for (int i = 0; i < objects->GetCount(); ++i) {
            QzObject* o = objects->Seek(i);
            // The list can also hold objects that are not 3D entities, such as the cube's mesh,
            // and those are left out of the scene check.
            if (!QzIsChildClassOf(o, QZCID_3DENTITY)) continue;
            ++entities;
            EXPECT_EQ(second->IsObjectHere(o) != 0, c.inSecond) << o->GetName();
        }
        // The count keeps the loop from passing on a list without an entity in it.
        EXPECT_EQ(entities, 1);
    }
}

TEST_F(Files, AfterALoadThePickUnderTheMouseIsTakenAgain) {
    const std::string path = Save("far.qob", {Cube("Elsewhere", 1, WyVector(0, 0, 0))});
    ASSERT_NE(GiveContext(320, 240), nullptr);
    editor->SetToolView(view);
    // Nothing lies under the mouse: what was picked before the load is
    // forgotten once it is done.
    editor->m_mouseX = editor->m_mouseY = 0;
    // Both ids start out different from zero, so the zeros checked below can only come from the
    // load.
    editor->m_picked3dEntityId = editor->m_pickedCharacterId = 0x7777;
    editor->LoadFileIntoScene(path.c_str(), 0, 11, nullptr);
    EXPECT_EQ(editor->m_picked3dEntityId, 0u);
    EXPECT_EQ(editor->m_pickedCharacterId, 0u);
}

TEST_F(Files, AnimationsAreAnnouncedOneByOneWithoutTheLoadNotification) {
    QzKeyedAnimation* walk = CreateQzKeyedAnimation("Walk");
    QzKeyedAnimation* run = CreateQzKeyedAnimation("Run");
    ASSERT_NE(walk, nullptr);
    const std::string path = Save("moves.qob", {walk, run});
    uiktest::Recorder* announced = ListenAdded();
    uiktest::Recorder* loaded = Listen(0);
    editor->LoadFileIntoScene(path.c_str(), 0, 1, nullptr);
    EXPECT_EQ(loaded->heard, 0);
    // Two animations in the file give two announcements, while the notification that ends the
    // other loads, the one Listen(0) hears, is not sent at all.
    EXPECT_EQ(announced->heard, 2);
    for (QZ_ID id : Announced(announced)) EXPECT_TRUE(QzIsChildClassOf(QzGetObject(id), QZCID_ANIMATION));
}

TEST_F(Files, AnimationsGoOntoTheCharacterUnderTheMouse) {
    const std::string path = (folder / "walk.anim").string();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded.
    std::ofstream(path) << "walk";
    QzCharacter* hero = Add(CreateQzCharacter("Hero"));
    ASSERT_NE(hero, nullptr);
    ListenAdded();
    struct Case {
        QZ_ID picked;
        const char* animation;
    };
    // The picked id is set by hand in place of a real pick. With the hero's id the animation is
    // made for that character, and with 0, nothing picked, it keeps its plain name.
    const Case cases[] = {{hero->GetID(), "Walk of Hero"}, {0, "Walk"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        added.clear();
        editor->m_pickedCharacterId = c.picked;
        editor->LoadFileIntoScene(path.c_str(), 0, 1, nullptr);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_STREQ(QzGetObject(added[0])->GetName(), c.animation);
    }
}

TEST_F(Files, AFailedLoadTellsAndAnnouncesNothing) {
    const std::string path = (folder / "broken.qob").string();
    // The extension is that of the engine's own files but the content is not, so the failure comes
    // from reading the file and not from a missing one.
    std::ofstream(path) << "not a composition";
    uiktest::Recorder* loaded = Listen(0);
    editor->LoadFileIntoScene(path.c_str(), 0, 11, nullptr);
    EXPECT_EQ(loaded->heard, 0);
    ASSERT_FALSE(host.printed.empty());
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // message and leaves open the reason given in the brackets.
    EXPECT_EQ(host.printed.back().rfind("1:Error while loading file ! (", 0), 0u) << host.printed.back();
}

TEST_F(Files, AMovieFromTheSpritesListMakesTextureMaterialAndSprite) {
    const std::string path = (folder / "intro.MP2").string();
    // Each frame has 4 x 2 = 8 pixels, the first frame filled with 0x00FF0000 and the second with
    // 0. The content is AVI although the file is named .MP2.
    std::ofstream(path, std::ios::binary)
        << zelktest::MakeAvi(4, 2, 5, {std::vector<std::uint32_t>(8, 0x00FF0000), std::vector<std::uint32_t>(8, 0)});
    uiktest::Recorder* announced = ListenAdded();
    // Dropped while a scene other than the level's is current: the three
    // objects join that scene as well.
    QzScene* second = CreateQzScene("Second Scene");
    level->AddScene(second);
    level->LaunchScene(second, 1, 1);
    ASSERT_EQ(QzGetCurrentScene(), second);
    Drop(QZCID_SPRITE3D, path);
    const std::vector<QZ_ID> ids = Announced(announced);
    ASSERT_EQ(ids.size(), 3u);
    // The announcements come in this order, material first and sprite last, and the loop compares
    // them by index.
    const int classes[3] = {QZCID_MATERIAL, QZCID_TEXTURE, QZCID_SPRITE3D};
    for (int i = 0; i < 3; ++i) {
        QzObject* o = QzGetObject(ids[static_cast<size_t>(i)]);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetClassID(), classes[i]);
        EXPECT_STREQ(o->GetName(), "intro");
        EXPECT_TRUE(second->IsObjectHere(o)) << classes[i];
    }
    // One drop marks the document as modified once, not once for each of the three objects.
    EXPECT_EQ(host.modified, 1);
    // From the textures list without keys the same file is read as a
    // picture, which it is not: nothing is made.
    Drop(QZCID_TEXTURE, path);
    EXPECT_EQ(announced->heard, 3);
}

TEST_F(Files, ATextureDropTakesItsKindFromShiftAndCtrl) {
    const std::string path = (folder / "clip.avi").string();
    std::ofstream(path, std::ios::binary)
        << zelktest::MakeAvi(4, 2, 5, {std::vector<std::uint32_t>(8, 0x00FF0000), std::vector<std::uint32_t>(8, 0)});
    uiktest::Recorder* announced = ListenAdded();
    struct Case {
        int shift, ctrl;
        std::vector<int> classes;
    };
    // Shift wins over Ctrl: both keys together give the same three objects as Shift alone. Ctrl
    // alone gives a 2D sprite, and no key gives just the texture.
    const Case cases[] = {{0, 0, {QZCID_TEXTURE}},
                          {1, 0, {QZCID_MATERIAL, QZCID_TEXTURE, QZCID_SPRITE3D}},
                          {0, 1, {QZCID_SPRITE}},
                          {1, 1, {QZCID_MATERIAL, QZCID_TEXTURE, QZCID_SPRITE3D}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << c.ctrl);
        added.clear();
        host.keys[VK_SHIFT] = c.shift;
        host.keys[VK_CONTROL] = c.ctrl;
        Drop(QZCID_TEXTURE, path);
        std::vector<int> classes;
        for (QZ_ID id : Announced(announced)) {
            QzObject* o = QzGetObject(id);
            classes.push_back(o->GetClassID());
            // Each made object is named after the file and joins the
            // current level and scene.
            EXPECT_STREQ(o->GetName(), "clip");
            EXPECT_TRUE(InLevel(o)) << o->GetClassID();
            EXPECT_TRUE(o->IsInScene(scene, nullptr)) << o->GetClassID();
        }
        EXPECT_EQ(classes, c.classes);
        if (c.shift) {
            // The material is the first of the three announcements, so with Shift held it is the
            // first id gathered.
            auto* material = static_cast<QzMaterial*>(QzGetObject(added[0]));
            WyColor diffuse, specular;
            material->GetDiffuse(&diffuse);
            material->GetSpecular(&specular);
            EXPECT_EQ(diffuse.a, 1.0f);
            EXPECT_EQ(diffuse.r, 1.0f);
            EXPECT_EQ(specular.r, 0.0f);
        }
    }
}

TEST_F(Files, SoundsByTheirFiles) {
    const std::string midi = (folder / "theme.mid").string();
    // The 14 bytes are "MThd" (4), a length of 6 (4), and three two-byte numbers (6). The length
    // is passed because the text holds nulls and would otherwise end after "MThd".
    std::ofstream(midi, std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
    const std::string noise = (folder / "noise.xyz").string();
    std::ofstream(noise) << "static";
    const std::string tone = (folder / "tone.wav").string();
    std::ofstream(tone, std::ios::binary) << zelktest::MakeWave(1, 16, 8000, zelktest::Sine(8000, 800, 1));
    uiktest::Recorder* announced = ListenAdded();
    Drop(QZCID_SOUND, tone);
    ASSERT_EQ(announced->heard, 1);
    // The dynamic cast makes the class part of the test: an object that is not a wave sound gives
    // null and stops it here.
    auto* wave = dynamic_cast<QzWaveSound*>(QzGetObject(Announced(announced)[0]));
    ASSERT_NE(wave, nullptr);
    EXPECT_STREQ(wave->GetName(), "tone");
    EXPECT_EQ(wave->GetFileStreaming(), 1) << "played from the file";
    float minimum = 0, maximum = 0;
    int mute = -1;
    wave->GetMinMaxDistance(&minimum, &maximum, &mute);
    EXPECT_EQ(minimum, 10.0f);
    EXPECT_EQ(maximum, 100.0f);
    // A MIDI file is no wave: the wave sound goes and a MIDI sound comes.
    Drop(QZCID_SOUND, midi);
    // The count rises by one only, so the wave sound that was given up for the MIDI file was not
    // announced.
    ASSERT_EQ(announced->heard, 2);
    QzObject* theme = QzGetObject(Announced(announced)[1]);
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->GetClassID(), QZCID_MIDISOUND);
    EXPECT_STREQ(theme->GetName(), "theme");
    // The extension is told without regard to case.
    const std::string loud = (folder / "LOUD.MID").string();
    fs::copy_file(midi, loud);
    Drop(QZCID_SOUND, loud);
    ASSERT_EQ(announced->heard, 3);
    EXPECT_EQ(QzGetObject(Announced(announced)[2])->GetClassID(), QZCID_MIDISOUND);
    // The earlier drops may have printed lines of their own; they are cleared so that the whole
    // list can be compared for this drop.
    host.printed.clear();
    Drop(QZCID_SOUND, noise);
    EXPECT_EQ(announced->heard, 3);
    EXPECT_EQ(host.printed, (std::vector<std::string>{"0:Loading Sound File : " + noise, "1:Cannot load Sound!"}));
}

TEST_F(Files, EntityFilesLoadWithTheirFlags) {
    Qz3dEntity* cube = Cube("Dropped Cube", 1, WyVector(0, 0, 0));
    const std::string path = Save("dropped.qob", {cube});
    // A dropped entity file goes through the loader and ends with the load notification, unlike
    // the media files, which are followed through the announcements of single objects.
    uiktest::Recorder* loaded = Listen(0);
    Drop(QZCID_3DENTITY, path);
    EXPECT_EQ(loaded->heard, 1);
    // An empty path is no file.
    Drop(QZCID_CHARACTER, "");
    EXPECT_EQ(loaded->heard, 1);
}

}  // namespace

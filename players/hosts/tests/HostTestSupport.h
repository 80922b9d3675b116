// What the hosts' tests read of the engine the players run in their
// process: the current level, its "Progress", the render contexts; and a
// wait that pumps the UI thread's messages (and a browser's stream).
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTexture.h"
#include "player/PlayerCore.h"
#include "zelktest/HttpServer.h"
#include "zelktest/TestSupport.h"

namespace hosttest {

inline std::string Bin() { return zelktest::BinDir().string() + "/"; }

// -1 when the current level has no "Progress".
inline float Progress() {
    EngineLock lock;
    QzLevel* level = QzGetCurrentLevel();
    QzParameterOut* p = level ? QzObjectAttributes::GetAttributeParameter(level, "Progress") : nullptr;
    float value = -1.0f;
    if (p) p->GetValue(&value);
    return value;
}

inline std::string CurrentLevelName() {
    EngineLock lock;
    QzLevel* level = QzGetCurrentLevel();
    return level && level->GetName() ? level->GetName() : "";
}

inline int RenderContexts() {
    QzRenderManager* m = QzGetRenderManager();
    return m ? m->GetRenderContextCount() : 0;
}

// Saves at `path` a composition of one level whose texture plays the movie
// `movie` (a name the player resolves beside the composition). The engine
// starts for the save and ends after it, before any player starts its own;
// the movie is not looked at, so it may not exist yet.
inline bool SaveMovieComposition(const std::filesystem::path& path, const std::string& movie) {
    HWND host = playertest::HostWindow(32, 32, "Composition Maker");
    QzParseRenderDll((Bin() + "RenderEngines").c_str());
    int engine = -1;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i)
        if (std::string(QzGetRenderEngineDescription(i)->FileTitle) == "wy3d_glr") engine = i;
    if (engine < 0 || QzInit(host, engine, QZSTART_NOSOUND | QZSTART_NODIRECTINPUT) != QZ_OK) {
        DestroyWindow(host);
        return false;
    }
    QzParsePluginDll((Bin() + "Plugins").c_str());
    QzLevel* level = CreateQzLevel("Movie Level");
    level->CreateLevelScene();
    QzTexture* texture = CreateQzTexture(const_cast<char*>("Movie"));
    // The name is kept whether or not the movie opens here.
    std::string name = (path.parent_path() / movie).string();
    texture->LoadMovie(name.data(), 0, 0, 16);
    level->AddObject(texture);
    QzObjectArray array;
    array.InsertRear(level);
    array.InsertRear(texture);
    const bool saved = QzSave(path.c_str(), nullptr, &array, 0) == QZ_OK;
    QzClearAll();
    QzEnd();
    DestroyWindow(host);
    return saved;
}

// The files a composition names for its textures, sounds and movies, as a
// page's player may open them: a web page's own server and another origin,
// a local page's folder with a link out of it, and a picture outside it.
class NamedFiles {
public:
    NamedFiles() {
        namespace fs = std::filesystem;
        fs::create_directories(site_);
        // A 1x1 picture, 24 bits a pixel.
        const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0,   0, 0, 1, 0,
                                     0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0,   0, 0, 0, 0,
                                     0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  255, 0, 0};
        const std::string picture(reinterpret_cast<const char*>(bmp), sizeof bmp);
        std::ofstream(site_ / "t.bmp", std::ios::binary) << picture;
        std::ofstream(dir_ / "outside.bmp", std::ios::binary) << picture;
        fs::create_symlink(dir_.Path(), site_ / "up");
        const std::string sampleBody = zelktest::ReadFile(Bin() + "sample.qcp");
        std::ofstream(site_ / "sample.qcp", std::ios::binary) << sampleBody;
        server_.Serve("/p/sample.qcp", sampleBody);
        server_.Serve("/p/t.bmp", picture);
        other_.Serve("/p/t.bmp", picture);
        server_.Redirect("/p/away.bmp", other_.Url("p/t.bmp"));
    }
    std::string WebPage() const { return server_.Url("p/page.html"); }
    std::string WebComposition() const { return server_.Url("p/sample.qcp"); }
    std::string LocalPage() const { return "file://" + (site_ / "page.html").string(); }
    std::string LocalComposition() const { return (site_ / "sample.qcp").string(); }

    // What the player playing the web page's composition opens.
    void ExpectWebPageRule() {
        Expect({{"t.bmp", true},
                {server_.Url("p/t.bmp"), true},
                {other_.Url("p/t.bmp"), false},
                {"away.bmp", false},
                {(site_ / "t.bmp").string(), false},
                {"file://" + (site_ / "t.bmp").string(), false},
                {"../p/t.bmp", false}});
        EXPECT_EQ(other_.Requests("/p/t.bmp"), 0) << "nothing is asked of another origin";
        EXPECT_GT(server_.Requests("/p/t.bmp"), 0) << "the page's own pictures are downloaded";
    }
    // What the player playing the local page's composition opens.
    void ExpectLocalPageRule() {
        const int asked = server_.Requests("/p/t.bmp");
        Expect({{"t.bmp", true},
                {(site_ / "t.bmp").string(), true},
                {(dir_ / "outside.bmp").string(), false},
                {"%2e%2e/outside.bmp", false},
                {"up/outside.bmp", false},
                {"..\\outside.bmp", false},
                {server_.Url("p/t.bmp"), false}});
        EXPECT_EQ(server_.Requests("/p/t.bmp"), asked) << "a local page's player asks no server";
    }

private:
    struct Case {
        std::string name;
        bool opens;
    };
    static void Expect(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            EngineLock lock;
            QzTexture* probe = CreateQzTexture(const_cast<char*>("Named File Probe"));
            ASSERT_NE(probe, nullptr);
            std::string texture = c.name, sound = c.name;
            EXPECT_EQ(probe->LoadImageA(texture.data(), 0) != 0, c.opens) << "texture " << c.name;
            QzDestroyObject(probe);
            const char* found = QzFindSoundFile(sound.data());
            EXPECT_EQ(found && *found, c.opens) << "sound " << c.name;
        }
    }
    zelktest::TempDir dir_;
    std::filesystem::path site_ = dir_ / "site";
    zelktest::HttpServer server_, other_;
};

}  // namespace hosttest

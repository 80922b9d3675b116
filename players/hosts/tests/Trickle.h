// A page whose server trickles, for the hosts' tests: a byte every 20
// seconds, each inside the silence limit, the whole never in the time of a
// test. In each case the control's loading transition, or the composition
// of either player, trickles; the other files come at once.
#pragma once

#include <string>
#include <vector>

#include "zelktest/HttpServer.h"
#include "zelktest/TestSupport.h"

namespace hosttest {

struct Trickle {
    const char* host;
    const char* what;
    std::string transition, composition;
};

inline std::vector<Trickle> TrickleCases() {
    return {{"ZelkAXHost", "the loading transition", "trickle.qcp", "sample.qcp"},
            {"ZelkAXHost", "the composition", "loading.qcp", "trickle.qcp"},
            {"NPQLHost", "the composition", "", "trickle.qcp"}};
}

// The path of the file that trickles.
constexpr const char* kTricklePath = "/p/trickle.qcp";

inline void ServeTrickle(zelktest::HttpServer& server) {
    zelktest::HttpServer::Resource trickle{std::string(1000, 'q')};
    trickle.chunk = 1;
    trickle.delayMs = 20000;
    server.Serve(kTricklePath, trickle);
    server.Serve("/p/sample.qcp", zelktest::ReadFile(zelktest::BinDir() / "sample.qcp"));
}

// A host's arguments for the case: the page, the transition and the
// composition.
inline std::vector<std::string> TrickleArguments(const Trickle& t, const zelktest::HttpServer& server) {
    std::vector<std::string> args = {"--page", server.Url("p/page.html")};
    if (!t.transition.empty()) args.insert(args.end(), {"--param", "TransitionFile=" + t.transition});
    args.push_back(t.composition);
    return args;
}

}  // namespace hosttest

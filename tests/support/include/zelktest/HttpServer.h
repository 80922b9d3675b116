// A small HTTP/1.1 server on the loopback interface for tests of downloads:
// it serves bodies from memory, slowly or in one go, can hold a transfer
// half-way (or before it answers at all) until told to go on, and answers
// 404 for anything else. Every response closes its connection.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelktest {

class HttpServer {
public:
    static constexpr std::size_t kNoHold = static_cast<std::size_t>(-1);
    struct Resource {
        std::string body;
        int status = 200;
        bool sendLength = true;           // a Content-Length header
        std::size_t chunk = 256 * 1024;   // bytes per write
        int delayMs = 0;                  // pause after each chunk
        std::size_t holdAfter = kNoHold;  // stop after this many bytes until Release()
        std::string location = {};        // a Location header, for a redirect
        bool silent = false;              // takes the request and says nothing until Release()
    };

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool Listening() const { return listener_ >= 0; }
    int Port() const { return port_; }
    // "http://127.0.0.1:<port>/<path without its leading slash>".
    std::string Url(const std::string& path) const;
    // Serves `resource` at `path` ("/a/b.qcp").
    void Serve(const std::string& path, Resource resource);
    void Serve(const std::string& path, std::string body);
    // Answers the path with a redirect (302) to `target`.
    void Redirect(const std::string& path, const std::string& target);
    // Lets every held transfer (and every later one) run to its end.
    void Release();
    // How many requests named the path.
    int Requests(const std::string& path) const;
    // Waits until a transfer of the path stands held; false after the time.
    bool WaitHeld(const std::string& path, int timeoutMs);

    // A loopback port on which nothing listens.
    static int ClosedPort();

private:
    void Accept();
    void Answer(int fd);
    // Holds the connection until Release(), the server's end or the peer's;
    // true when released.
    bool Hold(int fd, const std::string& path);
    int listener_ = -1;
    int port_ = 0;
    bool stop_ = false;
    bool released_ = false;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::string, std::shared_ptr<const Resource>> resources_;
    std::map<std::string, int> requests_;
    std::map<std::string, int> held_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

}  // namespace zelktest

/*
 * Runs a small HTTP server on the loopback address, with one thread accepting connections and a
 * further thread answering each of them. A connection gets at most one response, built from the
 * resource stored under its path or a 404, and is then closed. Answers can be delayed, cut into
 * chunks or held until Release. One mutex guards the resources, counters and flags, and one
 * condition variable wakes whoever waits for a hold, a release or the shutdown, which the
 * destructor starts before it joins the threads.
 */
#include "zelktest/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace zelktest {

namespace {

int Listen(int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname below reads back which.
    a.sin_port = 0;
    socklen_t n = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return, where SIGPIPE could
        // end the test program. A send may take only part of the data, hence the loop.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// True once the peer has closed its end (an aborted transfer).
bool PeerGone(int fd) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
    char c;
    // Peeking leaves waiting bytes in place for a later read; 0 means the peer has finished
    // sending.
    return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

}  // namespace

HttpServer::HttpServer() {
    listener_ = Listen(&port_);
    if (listener_ >= 0) acceptor_ = std::thread([this] { Accept(); });
}

HttpServer::~HttpServer() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    if (listener_ >= 0) {
        ::shutdown(listener_, SHUT_RDWR);
        // Joined before the listener is closed, so accept4 cannot run on a descriptor number
        // already reused, and before the swap below, so no connection is added after it.
        if (acceptor_.joinable()) acceptor_.join();
        ::close(listener_);
    }
    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> g(lock_);
        running.swap(connections_);
    }
    // Joined without the lock, because the answering threads take it themselves and could
    // otherwise never finish.
    for (auto& t : running) t.join();
}

std::string HttpServer::Url(const std::string& path) const {
    std::string p = path.empty() || path[0] != '/' ? "/" + path : path;
    return "http://127.0.0.1:" + std::to_string(port_) + p;
}

void HttpServer::Serve(const std::string& path, Resource resource) {
    std::lock_guard<std::mutex> g(lock_);
    // Puts a new object in place and leaves the old one unchanged, so an answer under way keeps
    // the resource it started with.
    resources_[path] = std::make_shared<const Resource>(std::move(resource));
}

void HttpServer::Serve(const std::string& path, std::string body) {
    Resource r;
    r.body = std::move(body);
    Serve(path, std::move(r));
}

void HttpServer::Redirect(const std::string& path, const std::string& target) {
    Resource r;
    r.status = 302;
    r.body = "moved";
    r.location = target;
    Serve(path, std::move(r));
}

void HttpServer::Release() {
    {
        std::lock_guard<std::mutex> g(lock_);
        // Nothing here clears this again, so later holds pass straight through.
        released_ = true;
    }
    changed_.notify_all();
}

int HttpServer::Requests(const std::string& path) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

bool HttpServer::WaitHeld(const std::string& path, int timeoutMs) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return held_[path] > 0; });
}

int HttpServer::ClosedPort() {
    int port = 0;
    int fd = Listen(&port);
    if (fd < 0) return 1;
    ::close(fd);
    return port;
}

void HttpServer::Accept() {
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            std::lock_guard<std::mutex> g(lock_);
            if (stop_) return;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        std::lock_guard<std::mutex> g(lock_);
        if (stop_) {
            ::close(fd);
            return;
        }
        connections_.emplace_back([this, fd] {
            Answer(fd);
            ::close(fd);
        });
    }
}

bool HttpServer::Hold(int fd, const std::string& path) {
    std::unique_lock<std::mutex> g(lock_);
    ++held_[path];
    changed_.notify_all();
    while (!released_ && !stop_) {
        // A peer closing its socket does not signal the condition variable, so the wait is cut
        // into 20 ms steps to look for that.
        changed_.wait_for(g, std::chrono::milliseconds(20));
        if (PeerGone(fd)) break;
    }
    --held_[path];
    return released_;
}

void HttpServer::Answer(int fd) {
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /path HTTP/1.1"
    std::size_t a = request.find(' ');
    std::size_t b = a == std::string::npos ? a : request.find(' ', a + 1);
    if (b == std::string::npos) return;
    std::string path = request.substr(a + 1, b - a - 1);
    // "GET /a?x=1 HTTP/1.1" has its spaces at 3 and 10, which gives "/a?x=1" and then "/a".
    // Resources and counters are therefore keyed without the query.
    path = path.substr(0, path.find('?'));

    std::shared_ptr<const Resource> found;
    {
        std::lock_guard<std::mutex> g(lock_);
        ++requests_[path];
        auto it = resources_.find(path);
        if (it != resources_.end()) found = it->second;
    }
    if (!found) {
        auto missing = std::make_shared<Resource>();
        missing->status = 404;
        missing->body = "not here";
        found = missing;
    }
    const Resource& r = *found;
    if (r.silent && !Hold(fd, path)) return;
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
    head += "\r\n";
    if (!SendAll(fd, head.data(), head.size())) return;

    const std::size_t chunk = r.chunk ? r.chunk : r.body.size();
    for (std::size_t sent = 0; sent < r.body.size();) {
        if (sent >= r.holdAfter && !Hold(fd, path)) return;
        std::size_t n = std::min(chunk, r.body.size() - sent);
        // Ends a piece at the hold point. With a 10-byte body, chunk 4 and holdAfter 6, the pieces
        // are 4 and 2 bytes, then comes the hold, then 4 more.
        if (r.holdAfter > sent) n = std::min(n, r.holdAfter - sent);
        if (!SendAll(fd, r.body.data() + sent, n)) return;
        sent += n;
        if (r.delayMs > 0 && sent < r.body.size()) {
            std::unique_lock<std::mutex> g(lock_);
            // Waits on the condition variable, not in a sleep, so the destructor can cut the delay
            // short.
            if (changed_.wait_for(g, std::chrono::milliseconds(r.delayMs), [&] { return stop_; })) return;
        }
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read everything before the socket goes.
    timeval drain{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &drain, sizeof drain);
    // Closing with unread input can make the kernel reset the connection and drop data the client
    // has not read. The loop ends when the client closes or sends nothing for a second.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {}
}

}  // namespace zelktest

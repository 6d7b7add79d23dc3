// A scripted HTTP server on 127.0.0.1 for the downloader's tests. It never
// blocks: each step() accepts a waiting connection, collects the request up
// to its empty line, then sends the scripted reply and closes the connection
// or leaves it open, as the reply says. Connections are served one at a time.
#pragma once

#include "foundation/xtime.h"
#include "platform/http.h"
#include "test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer
{
  public:
    struct Reply {
        std::string bytes;
        bool close = true; // close the connection once the reply is sent
    };

    LoopbackServer()
    {
        listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (bind(listen_fd_, (sockaddr*)&sa, sizeof sa) == 0 && listen(listen_fd_, 8) == 0 &&
            getsockname(listen_fd_, (sockaddr*)&sa, &len) == 0)
            port_ = ntohs(sa.sin_port);
        port_kept_.save(http.server_port);
        http.server_port = port_;
    }
    ~LoopbackServer()
    {
        if (conn_fd_ >= 0) close(conn_fd_);
        close(listen_fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    unsigned short port() const { return port_; }

    // A port on which nothing listens.
    static unsigned short closed_port()
    {
        LoopbackServer s;
        return s.port();
    }

    void step()
    {
        if (conn_fd_ < 0) {
            conn_fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (conn_fd_ < 0) return;
            requests.emplace_back();
            answered_ = false;
            replied_ = false;
            sent_ = 0;
        }
        char buf[4096];
        ssize_t n;
        while ((n = recv(conn_fd_, buf, sizeof buf, 0)) > 0)
            requests.back().append(buf, (size_t)n);
        if (!answered_ && requests.back().find("\r\n\r\n") != std::string::npos) answered_ = true;
        if (!answered_) return;
        const Reply& r = reply_for(requests.back());
        while (sent_ < r.bytes.size()) {
            ssize_t m =
                send(conn_fd_, r.bytes.data() + sent_, r.bytes.size() - sent_, MSG_NOSIGNAL);
            if (m <= 0) return;
            sent_ += (size_t)m;
        }
        replied_ = true;
        if (r.close || n == 0) {
            close(conn_fd_);
            conn_fd_ = -1;
        }
    }

    // Waits until the server has something to do: a connection to accept or
    // bytes of a request (at most a millisecond; on the loopback a reply
    // sent is there for the client at once). The loops that poll a download
    // step on these events instead of pausing.
    void wait() const
    {
        pollfd p[2] = {{listen_fd_, POLLIN, 0}, {conn_fd_, POLLIN, 0}};
        poll(p, conn_fd_ >= 0 ? 2 : 1, 1);
    }

    // The whole reply to the latest request has been sent.
    bool replied() const { return replied_; }

    // Polls the download and steps the server until the download reports
    // done or failed, at most `polls` times. Returns the last result: 0 when
    // it was still busy.
    int run(int slot, const std::string& server, const std::string& path, const std::string& local,
            int polls = 4000)
    {
        for (int i = 0; i < polls; ++i) {
            int r = http.net_check(slot, server, path, local);
            if (r != 0) return r;
            step();
            wait();
        }
        return 0;
    }

    // A 200 reply with the body and its length.
    static Reply ok(const std::string& body)
    {
        return {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                body};
    }

    // Replies by request path when there are routes (a 404 for other
    // paths); else by connection, in order, the last one repeating.
    std::map<std::string, Reply> routes;
    std::vector<Reply> replies = {{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}};
    std::vector<std::string> requests; // one per connection, as received

    // The paths requested, in order.
    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const std::string& r : requests)
            out.push_back(path_of(r));
        return out;
    }

  private:
    static std::string path_of(const std::string& request)
    {
        size_t a = request.find(' ') + 1, b = request.find(' ', a);
        return request.substr(a, b - a);
    }
    const Reply& reply_for(const std::string& request)
    {
        static const Reply missing = {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
        if (routes.empty()) return replies[std::min(requests.size(), replies.size()) - 1];
        auto it = routes.find(path_of(request));
        return it == routes.end() ? missing : it->second;
    }

    bool replied_ = false;
    int listen_fd_ = -1;
    int conn_fd_ = -1;
    unsigned short port_ = 0;
    state_guard port_kept_; // puts the server port back after the destructor's body
    bool answered_ = false;
    size_t sent_ = 0;
};

// A LoopbackServer stepped in a thread of its own, from start() until the
// object goes: for clients that wait on their socket instead of stepping
// the server between their polls. Its replies are set before start(); with
// `hold` it stops stepping once its reply is sent and keeps the connection
// open.
class ThreadedLoopbackServer
{
  public:
    ThreadedLoopbackServer() = default;
    ~ThreadedLoopbackServer()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    ThreadedLoopbackServer(const ThreadedLoopbackServer&) = delete;
    ThreadedLoopbackServer& operator=(const ThreadedLoopbackServer&) = delete;

    void start(bool hold = false)
    {
        thread_ = std::thread([this, hold] {
            while (!stop_) {
                srv.step();
                if (hold && srv.replied()) {
                    while (!stop_)
                        usleep(10000);
                    break;
                }
                srv.wait();
            }
        });
    }

    LoopbackServer srv;

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

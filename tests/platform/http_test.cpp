/*
 * Runs the HTTP downloader against a scripted server on the loopback and checks the request, the
 * target file and the log. A download occupies a numbered slot of the global http object and
 * advances with each poll, which returns 0 while it runs, 1 once the file is in place and 2 after
 * a failure. The target may change only when the reply is complete and good, so the fixture plants
 * an old got.txt for the failing cases to find again. Ports, proxy and clock are global too, and a
 * test that changes them must not leave them so.
 */
#include "platform/http.h"

#include "foundation/globals.h"
#include "foundation/xtime.h"
#include "loopback_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace
{

class Http : public testing::Test
{
  protected:
    Http() : scope(tmp.path())
    {
        xer.open(tmp.path() + "Log.txt");
        tmp.write("got.txt", "previous");
        // The idle test sets this clock by hand, so its value is saved first.
        kept_.save(xtim.sec_since_start);
    }
    ~Http() override { xer.close(); }
    std::string log()
    {
        xer.flush();
        return TempDir::read(tmp.path() + "Log.txt");
    }
    // The body gathers in a file with .download added to the target's name. Once a download has
    // ended, well or badly, none may be left.
    bool partial_left() { return access((tmp.path() + "got.txt.download").c_str(), F_OK) == 0; }

    // Has to come before scope, which the constructor builds from tmp.path(); members are built in
    // the order of their declaration.
    TempDir tmp;
    ScopedInstallFolder scope;
    state_guard kept_;
};

} // namespace

TEST_F(Http, SendsTheRequestAndPutsTheBodyInPlace)
{
    LoopbackServer srv;
    srv.replies = {{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"}};
    // The path is rewritten for the request: the backslash and the colon become slashes and the
    // blank becomes %20.
    EXPECT_EQ(srv.run(0, "127.0.0.1", "\\dir:a b.txt", "got.txt"), 1);
    ASSERT_EQ(srv.requests.size(), 1u);
    EXPECT_EQ(srv.requests[0], "GET /dir/a%20b.txt HTTP/1.0\r\n"
                               "Connection: close\r\n"
                               "Host: 127.0.0.1\r\n"
                               "User-agent: APL/8.50\r\n"
                               "\r\n");
    EXPECT_EQ(TempDir::read(tmp.path() + "got.txt"), "hello");
    EXPECT_FALSE(partial_left());
    EXPECT_EQ(log(), "");
    // A finished download gives up its slot, and slot() then returns null.
    EXPECT_EQ(http.slot(0), nullptr);

    // The slot is free again: the next poll fetches the file anew.
    EXPECT_EQ(srv.run(0, "127.0.0.1", "/dir/a b.txt", "got.txt"), 1);
    EXPECT_EQ(srv.requests.size(), 2u);
}

// Where the server leaves the connection open, the reply itself has to end the download. Where it
// closes, the close completes a body without a length, but makes one that is short of its
// announced length a failure.
TEST_F(Http, RepliesThatSucceedOrFail)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    std::string many = ok;
    // The <= gives http_max_headers + 1 lines, one above the limit.
    for (int i = 0; i <= http_max_headers; ++i)
        many += "X-" + std::to_string(i) + ": v\r\n";
    static const bool stay_open = false, then_close = true;
    const struct {
        const char* what;
        // Some rows fail only if a header is really understood. "Content-Length:9" without a blank
        // must still count as 9, so three bytes and a close are too few. Of two lengths the first
        // counts, and a length in a 100 reply must not carry over to the final one.
        std::string reply;
        bool close;
        int result;
        // Null for a failure, where got.txt must still read "previous".
        const char* body;
    } cases[] = {
        {"length, left open", ok + "Content-Length: 4\r\n\r\nbody", stay_open, 1, "body"},
        {"no length, closed", ok + "Server: t\r\n\r\nto the end", then_close, 1, "to the end"},
        {"no length, empty", ok + "\r\n", then_close, 1, ""},
        {"100-continue first", "HTTP/1.1 100 Continue\r\n\r\n" + ok + "content-LENGTH: 2\r\n\r\nok",
         stay_open, 1, "ok"},
        {"length 0", ok + "Content-Length: 0\r\n\r\n", stay_open, 1, ""},
        {"first length counts", ok + "Content-Length: 2\r\ncontent-length: 9\r\n\r\nab", stay_open,
         1, "ab"},
        {"no blank after colon", ok + "Content-Length:9\r\n\r\nabc", then_close, 2, nullptr},
        {"blanks around the value", ok + "Content-Length: \t3 \r\n\r\nabc", stay_open, 1, "abc"},
        {"closed short", ok + "Content-Length: 9\r\n\r\nabc", then_close, 2, nullptr},
        {"closed in the headers", ok + "Content-Le", then_close, 2, nullptr},
        // The body ends at the announced length, whatever follows it.
        {"more than announced", ok + "Content-Length: 2\r\n\r\nabc", stay_open, 1, "ab"},
        {"chunked", ok + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", then_close, 2,
         nullptr},
        {"chunked, no blank", ok + "Transfer-Encoding:chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         then_close, 2, nullptr},
        {"interim headers dropped",
         "HTTP/1.1 100 Continue\r\nContent-Length: 9\r\n\r\n" + ok + "\r\nto the end", then_close,
         1, "to the end"},
        {"interim then nothing", "HTTP/1.1 100 Continue\r\n\r\n\r\n", then_close, 2, nullptr},
        {"empty lines before the status", "\r\n\r\n" + ok + "\r\nx", then_close, 2, nullptr},
        {"header before the status", "Content-Length: 1\r\n" + ok + "\r\nx", then_close, 2,
         nullptr},
        {"header line without colon", ok + "Content-Length 1\r\n\r\nx", then_close, 2, nullptr},
        {"bad length", ok + "Content-Length: 12x\r\n\r\n", stay_open, 2, nullptr},
        {"negative length", ok + "Content-Length: -1\r\n\r\n", stay_open, 2, nullptr},
        {"length out of range", ok + "Content-Length: 99999999999999999999\r\n\r\n", stay_open, 2,
         nullptr},
        {"bad status", "HTTP/1.1 2x0 OK\r\n\r\n", stay_open, 2, nullptr},
        {"endless header line", ok + std::string(http_max_header_bytes, 'x'), stay_open, 2,
         nullptr},
        {"too many headers", many + "\r\n", stay_open, 2, nullptr},
    };
    for (const auto& c : cases) {
        // Each row needs a new log, because the report is expected at its very start.
        xer.close();
        xer.open(tmp.path() + "Log.txt");
        tmp.write("got.txt", "previous");
        LoopbackServer srv;
        srv.replies = {{c.reply, c.close}};
        EXPECT_EQ(srv.run(1, "127.0.0.1", "/f", "got.txt"), c.result) << c.what;
        EXPECT_EQ(TempDir::read(tmp.path() + "got.txt"), c.body ? c.body : "previous") << c.what;
        EXPECT_FALSE(partial_left()) << c.what;
        EXPECT_EQ(log().find("HTTP Error for got.txt\n"), c.result == 1 ? std::string::npos : 0)
            << c.what;
    }
}

// However the connection splits a reply, it ends the same way: fed whole and
// one byte at a time, without a server.
TEST_F(Http, TheSameReplyInAnyPiecesEndsTheSame)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const struct {
        std::string reply;
        bool done;
        const char* body;
    } cases[] = {
        {ok + "Content-Length: 2\r\n\r\nabc", true, "ab"},
        {ok + "Content-Length: 2\r\n\r\nab", true, "ab"},
        {"HTTP/1.1 100 Continue\r\nContent-Length: 9\r\n\r\n" + ok + "Content-Length: 1\r\n\r\nx",
         true, "x"},
        {ok + "Transfer-Encoding:chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n", false, nullptr},
        {std::string(2000, '\n') + ok + "\r\nx", false, nullptr},
        {std::string(2000, '\r') + "\n" + ok + "\r\nx", false, nullptr},
    };
    for (const auto& c : cases) {
        // Fed whole, "abc" under a length of 2 arrives in one take(), which has to drop the c
        // itself. Fed by single bytes, the loop stops as soon as body_arrived() holds and the c is
        // not passed on.
        for (size_t piece : {c.reply.size(), (size_t)1}) {
            down_class d("0.0.0.0", 80, "/f", false, {}, nullptr, 0, "got.txt");
            d.error = 0; // no server: the bytes are fed by hand
            d.status_code = -1;
            for (size_t at = 0; at < c.reply.size() && !d.body_arrived(); at += piece)
                d.take(c.reply.data() + at, std::min(piece, c.reply.size() - at));
            d.peer_closed = 1;
            // The order matters: Commit() puts the body in place, so it must come last, reached
            // only after a complete reply with status 200.
            const bool done = d.error == 0 && d.status_code == 200 && d.IsComplete() && d.Commit();
            EXPECT_EQ(done, c.done) << c.reply.substr(0, 60) << " in pieces of " << piece;
            if (done) {
                EXPECT_EQ(TempDir::read(tmp.path() + "got.txt"), c.body) << c.reply.substr(0, 60);
            }
        }
    }
}

// The transfer itself goes well, hence IsComplete 1 and IsErr 0 in the report. The status alone
// makes the result 2, and the four bytes of the body must not reach got.txt.
TEST_F(Http, NotFoundWritesItsReportAndKeepsTheOldFile)
{
    LoopbackServer srv;
    srv.replies = {{"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", false}};
    EXPECT_EQ(srv.run(2, "127.0.0.1", "/missing", "got.txt"), 2);
    EXPECT_EQ(log(), "HTTP Error for got.txt\n"
                     "   server     =127.0.0.1\n"
                     "   file       =/missing\n"
                     "   IsDone     =1\n"
                     "   IsComplete =1\n"
                     "   IsErr      =0\n"
                     "   GetStat    =3\n"
                     "   GetOSErr   =0\n"
                     "   response   =Not Found (#404)\n\n");
    EXPECT_EQ(TempDir::read(tmp.path() + "got.txt"), "previous");
    EXPECT_FALSE(partial_left());
}

// A body that the file-size limit cuts short fails with the system's
// reason, however the cut shows: at a write (a body larger than the file's
// buffer) or only once the file is closed and its buffer written. The old
// file is kept and nothing is left beside it. A body at the limit is
// written whole.
TEST_F(Http, ABodyPastTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    const struct {
        off_t limit;
        size_t bytes;
    } cases[] = {{50000, 100000}, {50000, 50000}, {4096, 5000}, {4096, 4096}};
    for (const auto& c : cases) {
        const bool fits = (off_t)c.bytes <= c.limit;
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes under a limit of " +
                     std::to_string(c.limit));
        xer.close();
        xer.open(tmp.path() + "Log.txt");
        tmp.write("got.txt", "previous");
        std::string body(c.bytes, '\0');
        // The letters repeat every 23 bytes. A block of 4096 leaves a remainder of 2, so one that
        // is lost or written twice shifts the letters and the comparison fails.
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = (char)('a' + i % 23);
        LoopbackServer srv;
        srv.replies = {LoopbackServer::ok(body)};
        int result = 0;
        {
            // The inner block lifts the limit again before the file and the log are examined.
            ScopedFileSizeLimit limit(c.limit);
            result = srv.run(1, "127.0.0.1", "/f", "got.txt");
        }
        EXPECT_EQ(result, fits ? 1 : 2);
        const std::string got = TempDir::read(tmp.path() + "got.txt");
        EXPECT_TRUE(fits ? got == body : got == "previous") << got.size() << " bytes";
        EXPECT_FALSE(partial_left());
        // The report must carry the system's own reason, EFBIG, and only for a body that does not
        // fit.
        EXPECT_EQ(log().find("   GetOSErr   =" + std::to_string(EFBIG) + "\n") != std::string::npos,
                  !fits);
    }
}

TEST_F(Http, RefusedConnectionFailsWithItsReport)
{
    unsigned short port = LoopbackServer::closed_port();
    http.server_port = port;
    int result = 0;
    // A refused connection on the loopback fails at once.
    for (int i = 0; i < 4000 && result == 0; ++i)
        result = http.net_check(3, "127.0.0.1", "/f", "got.txt");
    // http outlives the test, so the port goes back to 80 before the checks.
    http.server_port = 80;
    EXPECT_EQ(result, 2);
    EXPECT_NE(log().find("   GetOSErr   =" + std::to_string(ECONNREFUSED) + "\n"),
              std::string::npos);
}

TEST_F(Http, IdleDownloadsTimeOutWithoutReport)
{
    static const struct {
        const char* what;
        const char* reply;
    } cases[] = {
        {"no answer", ""},
        {"body stalls", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
    };
    for (const auto& c : cases) {
        LoopbackServer srv;
        srv.replies = {{c.reply, false}};
        // The clock stands still from here, so a download grows idle only where the test moves it.
        xtim.sec_since_start = 100;
        // Let whatever the server sends arrive.
        for (int i = 0; i < 4000 && !srv.replied(); ++i) {
            // Client and server take turns in this loop; each needs its step for the other to get
            // on.
            ASSERT_EQ(http.net_check(4, "127.0.0.1", "/f", "got.txt"), 0) << c.what;
            srv.step();
            srv.wait();
        }
        ASSERT_TRUE(srv.replied()) << c.what;
        // One more poll takes in what arrived after the last one while the clock still reads 100,
        // so the idle time counts from there.
        ASSERT_EQ(http.net_check(4, "127.0.0.1", "/f", "got.txt"), 0) << c.what;
        // Exactly http_idle_limit seconds are still allowed; half a second more is too long.
        xtim.sec_since_start = 100 + http_idle_limit;
        EXPECT_EQ(http.net_check(4, "127.0.0.1", "/f", "got.txt"), 0) << c.what;
        xtim.sec_since_start = 100 + http_idle_limit + 0.5f;
        EXPECT_EQ(http.net_check(4, "127.0.0.1", "/f", "got.txt"), 2) << c.what;
        EXPECT_EQ(http.slot(4), nullptr);
        EXPECT_EQ(TempDir::read(tmp.path() + "got.txt"), "previous") << c.what;
        EXPECT_FALSE(partial_left()) << c.what;
    }
    // A timeout differs from the other failures in that it writes nothing to the log.
    EXPECT_EQ(log(), "");
}

TEST_F(Http, ProgressInSixtyFourBits)
{
    LoopbackServer srv;
    down_class d("127.0.0.1", srv.port(), "/f", false, {}, nullptr, 0, nullptr);
    EXPECT_EQ(d.Percent(), -1); // no length yet
    // Both numbers are beyond a signed 32-bit integer. 2900000000 of 3000000000 is 96.67 percent,
    // which is cut to 96, not rounded.
    d.content_length = 3000000000LL;
    d.received = 2900000000LL;
    EXPECT_EQ(d.Percent(), 96);
    // These sizes fit 32 bits, but 30000000 * 100 does not, so the product needs the wider type as
    // well.
    d.content_length = 40000000;
    d.received = 30000000;
    EXPECT_EQ(d.Percent(), 75);
}

TEST_F(Http, ProxyRequestAndExclusions)
{
    LoopbackServer srv;
    // The loopback server plays the proxy, so the host named in the request is never contacted
    // itself.
    http.proxy_host = "127.0.0.1";
    http.proxy_port = srv.port();
    http.server_port = 80; // the proxy's port is the one used
    EXPECT_EQ(srv.run(0, "versions.veldmark.example", "/list.txt", "got.txt"), 1);
    ASSERT_EQ(srv.requests.size(), 1u);
    // The first 55 characters are the request line with its carriage return. A proxy gets the full
    // URL there, where a direct request has only the path.
    EXPECT_EQ(srv.requests[0].substr(0, 55),
              "GET http://versions.veldmark.example/list.txt HTTP/1.0\r");

    // An entry is matched against the end of the host name: b.internal goes direct and keeps its
    // own port, 81, while a.example still uses the proxy.
    gProxyExclude = {".internal"};
    EXPECT_EQ(UseProxy("a.example", 80), 1);
    EXPECT_EQ(UseProxy("b.internal", 80), 0);
    EXPECT_STREQ(ProxyHost("a.example", 80), "127.0.0.1");
    EXPECT_EQ(ProxyPort("b.internal", 81), 81);
    gProxyExclude.clear();
    // Puts the globals back and at the same time sets up the last case, in which no proxy is
    // configured.
    http.proxy_host.clear();
    http.proxy_port = 0;
    EXPECT_EQ(UseProxy("a.example", 80), 0);
}

// Each call ends the process, so EXPECT_EXIT runs it in a child and compares the exit code and the
// error output. Slot numbers below 0 and from 6 on are refused, a server name must not end in a
// slash, and a path must begin with one.
TEST(HttpDeath, MisusedSlotsAndNamesAreFatal)
{
    static const struct {
        int slot;
        const char* server;
        const char* path;
        const char* line;
    } cases[] = {
        {6, "127.0.0.1", "/f", "Too many download objects requested!"},
        {-1, "127.0.0.1", "/f", "Too many download objects requested!"},
        {0, "127.0.0.1/", "/f", "dirchar at the end of the server name"},
        {0, "127.0.0.1", "f", "do not have a dirchar at the beginning"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(http.net_check(c.slot, c.server, c.path, "x"), testing::ExitedWithCode(1),
                    c.line);
}

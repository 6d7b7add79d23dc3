// Sockets on loopback only; every wait is a bounded number of short polls.
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

static const unsigned long kLoopback = htonl(INADDR_LOOPBACK);

// Polls cond up to 2000 times, a millisecond apart.
static bool wait_for(const std::function<bool()>& cond)
{
    for (int i = 0; i < 2000; ++i) {
        if (cond()) return true;
        poll(nullptr, 0, 1);
    }
    return cond();
}

// A listening socket, a client connected to it and the accepted server side.
struct Pair {
    NUVOSocket listener{0, true};
    NUVOSocket client{0, false};
    std::unique_ptr<NUVOSocket> server;

    bool connect()
    {
        NUVOSocket::ConnectionData cd;
        listener.GetAddresses(&cd);
        if (listener.GetStatus() != NUVOSocket::status_idle) return false;
        client.Connect(kLoopback, cd.local_port);
        if (!wait_for([&] { return client.GetStatus() == NUVOSocket::status_connected; }))
            return false;
        if (!wait_for([&] { return listener.GetStatus() == NUVOSocket::status_connecting; }))
            return false;
        server.reset(listener.Accept());
        return server && listener.GetStatus() == NUVOSocket::status_idle;
    }
};

static std::string read_some(NUVOSocket& s, size_t want)
{
    std::string got;
    char buf[256];
    wait_for([&] {
        long n = s.ReadData(buf, sizeof buf);
        if (n > 0) got.append(buf, (size_t)n);
        return got.size() >= want || n < 0;
    });
    return got;
}

TEST(Sockets, ConnectAcceptAndExchange)
{
    ASSERT_TRUE(NUVOSocket::StartupNetworking(true));
    Pair p;
    ASSERT_TRUE(p.connect());
    EXPECT_EQ(p.server->GetStatus(), NUVOSocket::status_connected);

    NUVOSocket::ConnectionData lcd, ccd, scd;
    p.listener.GetAddresses(&lcd);
    p.client.GetAddresses(&ccd);
    p.server->GetAddresses(&scd);
    EXPECT_EQ(ccd.remote_address, kLoopback);
    EXPECT_EQ(ccd.remote_port, lcd.local_port);
    EXPECT_EQ(scd.remote_port, ccd.local_port);

    char buf[16];
    EXPECT_EQ(p.client.ReadData(buf, sizeof buf), 0); // nothing waiting yet
    EXPECT_EQ(p.client.WriteData("GET /\r\n", 7), 7);
    EXPECT_EQ(read_some(*p.server, 7), "GET /\r\n");
    EXPECT_EQ(p.server->WriteData("reply", 5), 5);
    EXPECT_EQ(read_some(p.client, 5), "reply");
    EXPECT_EQ(p.client.GetStatus(), NUVOSocket::status_connected);
    EXPECT_EQ(p.client.GetOSError(), 0);
}

// The peer's orderly close is no error: reads give 0 and the flag is set,
// the status stays connected until this side releases too.
TEST(Sockets, PeerCloseIsReportedAsRelease)
{
    Pair p;
    ASSERT_TRUE(p.connect());
    ASSERT_EQ(p.server->WriteData("tail", 4), 4);
    p.server->Release();
    EXPECT_EQ(read_some(p.client, 4), "tail");
    char buf[8];
    ASSERT_TRUE(wait_for([&] {
        EXPECT_EQ(p.client.ReadData(buf, sizeof buf), 0);
        return p.client.ReceivedRelease() == 1;
    }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.client.ReadData(buf, sizeof buf), 0);
    EXPECT_EQ(p.client.GetStatus(), NUVOSocket::status_connected);

    p.client.Release();
    EXPECT_EQ(p.client.ReadData(buf, sizeof buf), -1);
    EXPECT_EQ(p.client.GetStatus(), NUVOSocket::status_closed);
}

// Writing to a peer that has gone gives -1 and ends the connection; it
// doesn't raise SIGPIPE, which would end the program.
TEST(Sockets, WriteToVanishedPeer)
{
    Pair p;
    ASSERT_TRUE(p.connect());
    p.server.reset();
    char block[4096] = {};
    long n = 0;
    wait_for([&] {
        n = p.client.WriteData(block, sizeof block);
        return n < 0;
    });
    EXPECT_EQ(n, -1);
    EXPECT_NE(p.client.GetStatus(), NUVOSocket::status_connected);
    p.client.Disconnect();
    EXPECT_EQ(p.client.GetStatus(), NUVOSocket::status_closed);
}

// A refused connection must never read as connected.
TEST(Sockets, RefusedConnection)
{
    unsigned short port;
    {
        NUVOSocket probe(0, false); // a port that nothing listens on once it's gone
        NUVOSocket::ConnectionData cd;
        probe.GetAddresses(&cd);
        port = cd.local_port;
    }
    NUVOSocket s(0, false);
    s.Connect(kLoopback, port);
    ASSERT_TRUE(wait_for([&] { return s.GetStatus() != NUVOSocket::status_connecting; }));
    EXPECT_TRUE(s.GetStatus() == NUVOSocket::status_closed ||
                s.GetStatus() == NUVOSocket::status_error);
    EXPECT_EQ(s.GetOSError(), ECONNREFUSED);
}

TEST(Sockets, LookupAddress)
{
    EXPECT_EQ(NUVOSocket::LookupAddress("127.0.0.1"), kLoopback);
    EXPECT_EQ(NUVOSocket::LookupAddress("10.1.2.3"), htonl(0x0a010203));
    EXPECT_EQ(NUVOSocket::LookupAddress(""), 0u); // no lookup leaves the machine
}

TEST(Sockets, UdpRoundTrip)
{
    // A free port for the receiver: the one the system gives a probe.
    unsigned short port;
    {
        int probe = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        ASSERT_EQ(bind(probe, (sockaddr*)&sa, sizeof sa), 0);
        socklen_t len = sizeof sa;
        getsockname(probe, (sockaddr*)&sa, &len);
        port = ntohs(sa.sin_port);
        close(probe);
    }
    NUVOSocketUDP rx, tx;
    ASSERT_EQ(rx.Initialize(port), 1);
    ASSERT_EQ(tx.Initialize(0), 1);

    char buf[32];
    unsigned long from = 0;
    unsigned short from_port = 0;
    EXPECT_LT(rx.ReadData(buf, sizeof buf, &from, &from_port), 0); // nothing yet, no wait
    char ping[] = "ping";
    ASSERT_EQ(tx.WriteData(ping, 4, kLoopback, port), 4);
    long n = -1;
    ASSERT_TRUE(
        wait_for([&] { return (n = rx.ReadData(buf, sizeof buf, &from, &from_port)) >= 0; }));
    EXPECT_EQ(std::string(buf, (size_t)n), "ping");
    EXPECT_EQ(from, kLoopback);

    char pong[] = "pong";
    ASSERT_EQ(rx.WriteData(pong, 4, from, from_port), 4); // answer to the sender's port
    ASSERT_TRUE(
        wait_for([&] { return (n = tx.ReadData(buf, sizeof buf, nullptr, nullptr)) >= 0; }));
    EXPECT_EQ(std::string(buf, (size_t)n), "pong");

    EXPECT_EQ(tx.Cleanup(), 0);
    EXPECT_EQ(tx.Cleanup(), -1);
}

/*
 * Wraps IPv4 TCP and UDP sockets so that the caller can poll them without waiting on reads, writes
 * or connects. A TCP client calls Connect and then GetStatus until the status settles; a listener
 * sees status_connecting when a client waits, and Accept takes that client and sets the listener
 * back to idle. Failures are recorded in status, and where a system error is kept, in os_error.
 * Addresses are passed in network byte order and ports in host order. The UDP class keeps no
 * status and hands back the system call's result, -1 on failure.
 */
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// The errors that mean the connection is over rather than that something
// went wrong on our side.
static bool connection_ended(int err)
{
    switch (err) {
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ETIMEDOUT:
    case ECONNREFUSED:
    case EHOSTUNREACH:
        return true;
    default:
        return false;
    }
}

static int set_nonblocking(int fd)
{
    // The current flags are read first so that adding O_NONBLOCK keeps the others.
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return -1;
    return fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Only the port is converted here: the address must already be in network byte order, which is why
// callers wrap INADDR_ANY in htonl.
static sockaddr_in ipv4(unsigned long address, unsigned short port)
{
    sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = (in_addr_t)address;
    sa.sin_port = htons(port);
    return sa;
}

// [SECTION] TCP

void NUVOSocket::fail(int err)
{
    status = status_error;
    os_error = err;
}

// Any failure to create, bind or configure the socket ends in fail, so the caller must check the
// status after construction. A descriptor that was opened stays open until the destructor.
NUVOSocket::NUVOSocket(unsigned short port, bool listen)
{
    // Descriptors are closed on exec, so a started installer inherits none.
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fprintf(stderr, "LINUX: NET: I could not even create the socket! Uh-oh!\n");
        fail(errno);
        return;
    }
    // Sends small writes at once instead of gathering them; the socket works without it, so a
    // failure is only printed.
    int one = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0)
        printf("-----------------------Could not set TCP_NODELAY on port %d-------------\n", port);

    sockaddr_in sa = ipv4(htonl(INADDR_ANY), port);
    if (bind(fd, (sockaddr*)&sa, sizeof sa) != 0) {
        fprintf(stderr, "LINUX: NET: I could not even bind the socket! Uh-oh!\n");
        fail(errno);
        return;
    }
    if (set_nonblocking(fd) != 0) {
        fail(errno);
        return;
    }
    if (listen) {
        listening = 1;
        // The :: is needed because the parameter named listen hides the system function.
        if (::listen(fd, 128) != 0) {
            fprintf(stderr, "LINUX: NET: I could not start listening! Uh-oh!\n");
            fail(errno);
        }
    }
}

NUVOSocket::NUVOSocket(int accepted) : fd(accepted), status(status_connected)
{
    // On Linux an accepted descriptor does not inherit O_NONBLOCK from the listener, so it is set
    // again.
    if (set_nonblocking(fd) != 0) fail(errno);
}

NUVOSocket::~NUVOSocket()
{
    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
}

bool NUVOSocket::StartupNetworking(bool)
{
    // POSIX sockets need no library start-up, so there is nothing that could fail.
    return true;
}

void NUVOSocket::ShutdownNetworking(bool) {}

int NUVOSocket::GetStatus()
{
    // poll rather than select: select can't take a descriptor at or above
    // FD_SETSIZE. POLLPRI is what select reports as an exception.
    if (status == status_idle && listening) {
        pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, 0);
        if (r < 0) {
            fprintf(stderr, "LINUX: NET: Some sort of socket error! %d\n", r);
            fail(errno);
        } else if (r > 0) {
            // For a listener this means a client is waiting. It is not polled again until Accept
            // sets the status back to idle.
            status = status_connecting;
        }
    } else if (status == status_connecting && !listening) {
        pollfd p = {fd, POLLOUT | POLLPRI, 0};
        int r = poll(&p, 1, 0);
        if (r < 0) {
            fprintf(stderr, "LINUX: NET: Some sort of socket error while connecting! %d\n", r);
            fail(errno);
        } else if (r > 0) {
            // A refused or unreachable connection also polls writable: only
            // the socket's pending error tells it from a made one.
            int err = 0;
            socklen_t len = sizeof err;
            // Reading SO_ERROR also clears it, so the code is kept in os_error below. A refused
            // connection gives ECONNREFUSED here and ends as status_closed, not status_error.
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            if ((p.revents & POLLOUT) && !(p.revents & POLLPRI) && err == 0) {
                status = status_connected;
            } else {
                status = status_closed;
                if (err) os_error = err;
            }
        }
    }
    return status;
}

void NUVOSocket::Connect(unsigned long address, unsigned short port)
{
    status = status_connecting;
    sockaddr_in sa = ipv4(address, port);
    if (connect(fd, (sockaddr*)&sa, sizeof sa) == 0) {
        status = status_connected;
        return;
    }
    int err = errno;
    // The connection is still being made: status stays status_connecting and GetStatus settles it
    // later.
    if (err == EAGAIN || err == EINPROGRESS) return;
    fprintf(stderr, "LINUX: NET: Some sort of connect error! %d\n", err);
    fail(err);
}

// A failed recv or send: nothing to do yet (0), the connection is over or
// failed (-1).
long NUVOSocket::transfer_failed(int err, const char* what)
{
    if (err == EAGAIN || err == EWOULDBLOCK) return 0;
    if (connection_ended(err)) {
        status = status_closed;
        return -1;
    }
    fprintf(stderr, "LINUX: NET: Some sort of error while %s! %d\n", what, err);
    fail(err);
    return -1;
}

long NUVOSocket::ReadData(void* buffer, long length)
{
    // recv of zero bytes returns 0, which would read as the peer's close.
    if (length <= 0) return 0;
    ssize_t n = recv(fd, buffer, (size_t)length, 0);
    if (n > 0) return (long)n;
    // The peer has finished sending. Until Release is called this side may still send, so the
    // result is 0, the same as for no data yet, and received_release tells the two apart. After
    // Release both directions are done and the connection counts as closed.
    if (n == 0) {
        received_release = 1;
        if (!released) return 0;
        status = status_closed;
        return -1;
    }
    return transfer_failed(errno, "recving");
}

long NUVOSocket::WriteData(const void* buffer, long length)
{
    if (length <= 0) return 0;
    // MSG_NOSIGNAL: a peer that has gone must give an error, not SIGPIPE,
    // which would end the program.
    ssize_t n = send(fd, buffer, (size_t)length, MSG_NOSIGNAL);
    // May be less than length when the send buffer is nearly full: if 600 of 1000 bytes are taken,
    // the caller still has to send the other 400.
    if (n >= 0) return (long)n;
    return transfer_failed(errno, "sending");
}

void NUVOSocket::Disconnect()
{
    // Ends both directions but keeps the descriptor, which the destructor closes.
    shutdown(fd, SHUT_RDWR);
    status = status_closed;
}

void NUVOSocket::Release()
{
    // Closes only the sending direction; data can still be received until ReadData meets the
    // peer's own end.
    if (shutdown(fd, SHUT_WR) != 0) fail(errno);
    released = 1;
}

void NUVOSocket::GetAddresses(ConnectionData* out)
{
    // A side that can't be read stays zero, such as the remote one of a listening socket, which
    // has no peer.
    memset(out, 0, sizeof *out);
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    if (getsockname(fd, (sockaddr*)&sa, &len) == 0 && sa.sin_family == AF_INET) {
        out->local_address = sa.sin_addr.s_addr;
        out->local_port = ntohs(sa.sin_port);
    }
    // getsockname has overwritten len, so it is set again for the next call.
    len = sizeof sa;
    if (getpeername(fd, (sockaddr*)&sa, &len) == 0 && sa.sin_family == AF_INET) {
        out->remote_address = sa.sin_addr.s_addr;
        out->remote_port = ntohs(sa.sin_port);
    }
}

unsigned long NUVOSocket::LookupAddress(const char* name)
{
    if (!name) return 0;
    in_addr_t a = inet_addr(name);
    // A numeric address is answered without a name lookup. Other names go to getaddrinfo, which
    // can block while it resolves; 0 means not found.
    if (a != INADDR_NONE) return a;
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) return 0;
    // Only the first result is used. The AF_INET hint makes the cast valid, and the address is
    // copied out before the list is freed.
    unsigned long found = ((sockaddr_in*)res->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(res);
    return found;
}

NUVOSocket* NUVOSocket::Accept()
{
    int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    // Reset even when accept4 fails, as the waiting client may have gone, so that GetStatus polls
    // for the next one. The caller owns the returned socket.
    status = status_idle;
    if (c < 0) return nullptr;
    return new NUVOSocket(c);
}

// [SECTION] UDP

NUVOSocketUDP::~NUVOSocketUDP()
{
    Cleanup();
}

int NUVOSocketUDP::Initialize(unsigned short port)
{
    // Closes any earlier socket, so the object can be initialized again on another port.
    Cleanup();
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in sa = ipv4(htonl(INADDR_ANY), port);
    if (bind(fd, (sockaddr*)&sa, sizeof sa) != 0 || set_nonblocking(fd) != 0) {
        Cleanup();
        return 0;
    }
    return 1;
}

int NUVOSocketUDP::Cleanup()
{
    int r = -1;
    if (fd >= 0) r = close(fd);
    // Marks the socket as closed, so that a second call, such as the destructor's, can't close a
    // descriptor number that has since been reused.
    fd = -1;
    return r;
}

long NUVOSocketUDP::ReadData(void* buffer, long length, unsigned long* address,
                             unsigned short* port)
{
    // A negative length would turn into a huge size_t. Zero is still passed on, unlike in the TCP
    // read: it takes one datagram off the queue and drops its contents.
    if (length < 0) length = 0;
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    memset(&sa, 0, sizeof sa);
    ssize_t n = recvfrom(fd, buffer, (size_t)length, 0, (sockaddr*)&sa, &len);
    // An empty datagram also gives 0 and has a sender, so 0 counts as received; with nothing
    // waiting the result is -1 and the outputs are left alone.
    if (n >= 0) {
        if (address) *address = sa.sin_addr.s_addr;
        if (port) *port = ntohs(sa.sin_port);
    }
    return (long)n;
}

long NUVOSocketUDP::WriteData(void* buffer, long length, unsigned long address, unsigned short port)
{
    if (length < 0) length = 0;
    sockaddr_in sa = ipv4(address, port);
    return (long)sendto(fd, buffer, (size_t)length, MSG_NOSIGNAL, (sockaddr*)&sa, sizeof sa);
}

// Takes the arguments of a printf call and prints nothing; the arguments themselves are still
// evaluated.
int printf_null(char*, ...)
{
    return 0;
}

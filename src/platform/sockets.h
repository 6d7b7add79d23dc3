// Non-blocking TCP and UDP sockets over IPv4.
//
// Addresses are 32-bit IPv4 addresses in network byte order (as
// LookupAddress gives them); ports are in host byte order. No call waits,
// except LookupAddress, which waits for the name service.
#pragma once

class NUVOSocket
{
  public:
    enum {
        status_idle = 1,       // not connected (a listening socket: nothing waiting)
        status_connecting = 2, // connecting (a listening socket: a connection is waiting)
        status_connected = 3,
        status_closed = 4, // disconnected, or the connection ended
        status_error = 5   // an unexpected failure; GetOSError tells which
    };

    struct ConnectionData {
        unsigned long local_address;
        unsigned short local_port;
        unsigned long remote_address;
        unsigned short remote_port;
    };

    // A TCP socket bound to any local address and the port (0: one chosen by
    // the system); with listen, a listening socket.
    NUVOSocket(unsigned short port, bool listen);
    // Wraps an accepted connection.
    explicit NUVOSocket(int fd);
    virtual ~NUVOSocket();
    NUVOSocket(const NUVOSocket&) = delete;
    NUVOSocket& operator=(const NUVOSocket&) = delete;

    static bool StartupNetworking(bool);
    static void ShutdownNetworking(bool);

    // Polls the connection or the listening socket and returns the status.
    int GetStatus();
    int GetOSError() { return os_error; }
    // The descriptor, for a wait on the socket beside others (-1 none).
    int Descriptor() const { return fd; }
    int ReceivedRelease() { return received_release; }

    // Starts a connection; GetStatus tells when it is made.
    void Connect(unsigned long address, unsigned short port);
    // Bytes received (at most length), 0 when nothing is waiting, -1 once the
    // connection has ended or failed.
    long ReadData(void* buffer, long length);
    // Bytes the system took, 0 when it would block, -1 once the connection
    // has ended or failed.
    long WriteData(const void* buffer, long length);
    void Disconnect();
    // Closes this side's sending direction only.
    void Release();
    void GetAddresses(ConnectionData* out);
    // The address of a dotted-number string or a host name, 0 when none.
    static unsigned long LookupAddress(const char* name);
    // Takes a waiting connection from a listening socket; null when none.
    NUVOSocket* Accept();

  private:
    void fail(int err);
    long transfer_failed(int err, const char* what);

    int fd = -1;
    int status = status_idle;
    int os_error = 0;
    int received_release = 0;
    int released = 0;
    int listening = 0;
};

class NUVOSocketUDP
{
  public:
    NUVOSocketUDP() = default;
    virtual ~NUVOSocketUDP();
    NUVOSocketUDP(const NUVOSocketUDP&) = delete;
    NUVOSocketUDP& operator=(const NUVOSocketUDP&) = delete;

    // A datagram socket bound to any local address and the port; 1 on
    // success, 0 on failure (no socket then).
    int Initialize(unsigned short port);
    // Closes the socket: the result of the close, -1 when there was none.
    int Cleanup();
    // One datagram; the result of recvfrom (-1 with nothing waiting). The
    // sender's address and port are stored.
    long ReadData(void* buffer, long length, unsigned long* address, unsigned short* port);
    // Sends one datagram; the result of sendto.
    long WriteData(void* buffer, long length, unsigned long address, unsigned short port);

  private:
    int fd = -1;
};

// Prints nothing; returns 0.
int printf_null(char* format, ...);

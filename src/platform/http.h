// The HTTP downloader: one file per request into the install folder, polled
// once per frame so that the frame loop never waits for the network.
//
// `http.net_check(slot, server, path, local)` starts a download in one of six
// slots on its first call, advances it by one non-blocking step per call and
// reports 0 (busy), 1 (done: the file is complete, closed and in place) or
// 2 (failed). After 1 or 2 the slot is empty and the next call starts anew.
//
// The body is written to a temporary file beside the destination ("local" +
// ".download") and renamed over the destination only once it is complete, so
// a failed or partial download never replaces the previous good file.
//
// The request is an HTTP/1.0 GET: the server then ends the body by closing
// the connection when it sends no length, and never sends it in chunks (a
// reply that announces any transfer coding is refused). Times are the
// time-keeping seconds since start, `xtim.sec_since_start`.
#pragma once

#include <strings.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class NUVOSocket;

constexpr int http_slot_count = 6;
constexpr size_t http_max_header_bytes = 65536;  // bytes of a reply before its headers end
constexpr int http_max_headers = 100;            // header lines of one reply
constexpr long long http_max_length = 1LL << 40; // largest Content-Length taken
constexpr float http_idle_limit = 30;            // seconds without data before giving up
constexpr int http_err_no_server = 20011;        // no address for the server name
constexpr int http_err_no_socket = 20009;        // reported when a download has no socket

// Header names are compared without regard to letter case.
struct http_name_less {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

// Host-name endings for which no proxy is used.
extern std::vector<std::string> gProxyExclude;
// 1 once networking has been started.
extern int ot_inited;

// One download.
class down_class
{
  public:
    // Resolves the server (failure: error 20011, no socket, nothing sent),
    // starts connecting and prepares the request. dest is relative to the
    // install folder; null or empty keeps the body in memory.
    down_class(const char* server, unsigned short port, const char* path, bool post,
               const std::map<std::string, std::string>& headers, const char* post_data,
               int post_length, const char* dest);
    // Closes the socket and the file; a body not yet put in place is removed.
    ~down_class();
    down_class(const down_class&) = delete;
    down_class& operator=(const down_class&) = delete;

    // One non-blocking step: send what is left of the request, read what has
    // arrived (at most 65536 bytes) and take it.
    void DoProcessing();
    // Takes bytes of the reply as they arrive: the status line and headers,
    // then the body into the file (at most the announced length of it).
    void take(const char* bytes, size_t count);
    // The headers and the whole announced body have arrived.
    bool body_arrived() const;

    // The socket's status (0 without a socket).
    int SocketStatus();
    // The whole body has arrived: the announced length, or, without one, the
    // headers and then the server's close.
    bool IsComplete() const;
    bool IsErr();
    // For the failure report: 0 no socket, 1 connecting, 2 socket error,
    // 3 connection closed, 4 request still being sent, 5 receiving the
    // body, 6 waiting for the headers.
    int GetStat();
    // The download's error, else the socket's, else 20009 without a socket.
    int GetOSErr();
    // The socket's descriptor and the poll events the download waits for on
    // it: writable while it connects or sends its request, readable after;
    // -1 when it waits for nothing (no socket, or the connection is over).
    int wait_on(short* events);
    // Received bytes x 100 / announced length, in 64 bits; -1 without a length.
    int Percent() const;
    // Closes the body file and renames it over the destination. Returns
    // false (with the error set) when that fails.
    bool Commit();

    NUVOSocket* socket = nullptr;
    std::vector<char> out_buffer; // request bytes not yet sent
    std::vector<char> in_buffer;  // received bytes not yet consumed
    int header_done = 0;
    int status_code = 0; // -1 once connecting, then the reply's status
    std::string reason;
    std::map<std::string, std::string, http_name_less> headers;
    FILE* file = nullptr;
    std::string destination; // full path of the finished file
    std::string partial;     // full path the body is written to until it is complete
    int error = 0;           // 20011, an OS error number, or EPROTO for a reply we refuse
    long long content_length = -1;
    long long received = 0;
    int peer_closed = 0;     // the server has closed the connection after its reply
    size_t header_bytes = 0; // bytes of header lines consumed so far
    float last_activity = 0;
    std::vector<char> read_chunk = std::vector<char>(65536); // one read of the socket

  private:
    void parse_headers();
    void end_headers();
    void write_body();
};

class http_class
{
  public:
    ~http_class();
    // Polls download `slot` (0 to 5) of the file at `path` on `server` into
    // `local`. A slot outside 0 to 5, a server ending in a separator or a path
    // not starting with one is a fatal alert. A failure other than a time-out
    // writes its report to the log unless `report` is false.
    int net_check(int slot, std::string server, std::string path, const std::string& local,
                  bool report = true);
    // The download in a slot, or null.
    down_class* slot(int n) const;

    std::string proxy_host; // empty: no proxy
    int proxy_port = 0;
    unsigned short server_port = 80; // port of every server; tests point it at their own

  private:
    down_class* slots_[http_slot_count] = {};
};

extern http_class http;

// 1 when requests to the host go through the proxy.
int UseProxy(const char* host, unsigned short port);
unsigned short ProxyPort(const char* host, unsigned short port);
const char* ProxyHost(const char* host, unsigned short port);

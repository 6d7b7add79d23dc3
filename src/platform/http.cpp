/*
 * Fetches files over HTTP in small steps, one per call of net_check. The first call for an empty
 * slot builds a down_class, whose constructor queues the request in out_buffer; that call and each
 * later one run DoProcessing, which sends, reads one chunk and passes it to take. There
 * parse_headers consumes complete lines from in_buffer until end_headers sets header_done, after
 * which write_body moves the rest to the temporary file. net_check then reads the resulting state,
 * and on an end it deletes the object, calling Commit first for a good reply. The proxy settings
 * and the clock in xtim are shared globals, and the proxy choice is made once, at construction.
 */
#include "platform/http.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/xtime.h"
#include "platform/sockets.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

http_class http;
std::vector<std::string> gProxyExclude;
int ot_inited = 0;

// [SECTION] Proxy

int UseProxy(const char* host, unsigned short)
{
    if (http.proxy_port == 0 || http.proxy_host.empty()) return 0;
    const size_t len = strlen(host);
    // A plain, case-sensitive suffix test: the ending ".lan" sends "files.lan" direct, while "lan"
    // is shorter than the ending and cannot match. An empty entry would match every host and so
    // switch the proxy off.
    for (const std::string& end : gProxyExclude)
        if (end.size() <= len && strcmp(host + len - end.size(), end.c_str()) == 0) return 0;
    return 1;
}

unsigned short ProxyPort(const char* host, unsigned short port)
{
    return UseProxy(host, port) ? (unsigned short)http.proxy_port : port;
}

// The pointer returned is either the caller's own or one into http.proxy_host, so it must not be
// kept across a change of that string.
const char* ProxyHost(const char* host, unsigned short port)
{
    return UseProxy(host, port) ? http.proxy_host.c_str() : host;
}

// [SECTION] One download

static void append(std::vector<char>& buf, const std::string& s)
{
    buf.insert(buf.end(), s.begin(), s.end());
}

down_class::down_class(const char* server, unsigned short port, const char* path, bool post,
                       const std::map<std::string, std::string>& hdrs, const char* post_data,
                       int post_length, const char* dest)
{
    // The idle clock starts here, so connecting and waiting for the headers count against
    // http_idle_limit.
    last_activity = xtim.sec_since_start;
    // Without a destination, partial stays empty, and that is what end_headers, Commit and the
    // destructor test to know that there is no file.
    if (dest && *dest) {
        destination = app_path + dest;
        set_dir_chars(destination);
        partial = destination + ".download";
    }

    const bool proxy = UseProxy(server, port);
    // With a proxy only the proxy's name is looked up here; the server's name travels in the
    // request line.
    unsigned long address = NUVOSocket::LookupAddress(proxy ? http.proxy_host.c_str() : server);
    if (address == 0) {
        xer << "Translated server " << server << " to IP addy: 0.0.0.0 and port = " << port << "\n";
        error = http_err_no_server;
        return;
    }
    // Any value not above 0 means to parse_headers that no status line has been taken yet.
    status_code = -1;
    socket = new NUVOSocket(0, false);
    socket->Connect(address, proxy ? (unsigned short)http.proxy_port : port);

    append(out_buffer, post ? "POST " : "GET ");
    if (proxy) {
        auto host = hdrs.find("Host");
        append(out_buffer, "http://" + (host == hdrs.end() ? std::string() : host->second));
    }
    // Only spaces are escaped ("/a b.txt" is sent as "/a%20b.txt"); other bytes go out unchanged.
    for (const char* p = path; *p; ++p) {
        if (*p == ' ')
            append(out_buffer, "%20");
        else
            out_buffer.push_back(*p);
    }
    append(out_buffer, " HTTP/1.0\r\n");
    for (const auto& h : hdrs)
        append(out_buffer, h.first + ": " + h.second + "\r\n");
    if (post_data) append(out_buffer, "Content-Length: " + std::to_string(post_length) + "\r\n");
    append(out_buffer, "\r\n");
    if (post_data && post_length > 0)
        out_buffer.insert(out_buffer.end(), post_data, post_data + post_length);
}

// The file is closed before its name is removed. After a successful Commit partial is empty, so
// the finished file stays.
down_class::~down_class()
{
    if (file) fclose(file);
    if (!partial.empty()) unlink(partial.c_str());
    delete socket;
}

int down_class::SocketStatus()
{
    return socket ? socket->GetStatus() : 0;
}

bool down_class::IsComplete() const
{
    // With a length the server's close is not needed: a length of 0 is complete as soon as the
    // headers end.
    if (content_length >= 0) return received == content_length;
    return header_done && peer_closed;
}

bool down_class::IsErr()
{
    return error != 0 || !socket || socket->GetStatus() == NUVOSocket::status_error;
}

int down_class::GetStat()
{
    switch (SocketStatus()) {
    case 0:
        return 0;
    case NUVOSocket::status_connecting:
        return 1;
    case NUVOSocket::status_error:
        return 2;
    case NUVOSocket::status_closed:
        return 3;
    case NUVOSocket::status_connected:
        if (!out_buffer.empty()) return 4;
        return header_done ? 5 : 6;
    default:
        return 1;
    }
}

int down_class::GetOSErr()
{
    if (error) return error;
    return socket ? socket->GetOSError() : http_err_no_socket;
}

int down_class::wait_on(short* events)
{
    const int status = SocketStatus();
    // On this return *events is left unset, so the caller must check for -1 before using it.
    if (status != NUVOSocket::status_connecting && status != NUVOSocket::status_connected)
        return -1;
    *events = status == NUVOSocket::status_connecting || !out_buffer.empty() ? POLLOUT : POLLIN;
    return socket->Descriptor();
}

int down_class::Percent() const
{
    // A length of 0 is answered apart to avoid dividing by zero. Otherwise 512 bytes of 2048 give
    // 25.
    if (content_length <= 0) return content_length == 0 ? 100 : -1;
    return (int)(received * 100 / content_length);
}

bool down_class::Commit()
{
    if (file) {
        // fclose flushes what is still buffered, so a full disk may show up only here; the result
        // must be known before the rename replaces the old file.
        if (fclose(file) != 0 && !error) error = errno;
        file = nullptr;
    }
    if (error || partial.empty()) return !error;
    if (rename(partial.c_str(), destination.c_str()) != 0) {
        error = errno;
        return false;
    }
    // Clearing the name tells the destructor that no temporary file is left to remove.
    partial.clear();
    return true;
}

// A decimal count of bytes: digits only, at most http_max_length. -1 when
// it is anything else.
static long long parse_length(const std::string& text)
{
    size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
    if (a == std::string::npos) return -1;
    long long v = 0;
    for (size_t i = a; i <= b; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
        // Testing after each digit keeps v small enough that the next multiplication by ten cannot
        // overflow, however long the text is.
        if (v > http_max_length) return -1;
    }
    return v;
}

// The empty line after a final status: opens the body's file and takes the
// length. A reply in a transfer coding (which an HTTP/1.0 request never
// asks for) or with a bad length is refused rather than written as it is.
void down_class::end_headers()
{
    // Set before the checks, so the loop in parse_headers ends here whether the reply is accepted
    // or refused.
    header_done = 1;
    auto coding = headers.find("Transfer-Encoding");
    if (coding != headers.end() && strcasecmp(coding->second.c_str(), "identity") != 0) {
        error = EPROTO;
        return;
    }
    auto length = headers.find("Content-Length");
    if (length != headers.end()) {
        content_length = parse_length(length->second);
        // A bad length must be refused here, because -1 left in content_length would otherwise
        // read as "no length sent" and the server's close would make the body count as complete.
        if (content_length < 0) {
            error = EPROTO;
            return;
        }
    }
    if (partial.empty()) return;
    // O_TRUNC discards leftovers of an earlier attempt, and O_NOFOLLOW makes the open fail when
    // the temporary name is a symbolic link.
    int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) file = fdopen(fd, "wb");
    if (!file) {
        // errno is saved before close, which may change it. The descriptor is still open here only
        // when fdopen failed.
        error = errno;
        if (fd >= 0) close(fd);
    }
}

// A header line: the name, a colon, optional blanks, the value (trailing
// blanks dropped). False for a line without a colon or with an empty name.
static bool split_header(const std::string& line, std::string* name, std::string* value)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    *name = line.substr(0, colon);
    size_t a = line.find_first_not_of(" \t", colon + 1);
    size_t b = line.find_last_not_of(" \t");
    *value = a == std::string::npos ? std::string() : line.substr(a, b - a + 1);
    return true;
}

// Takes the header lines that have arrived. The reply must start with its
// status line; an interim reply ("100 Continue") and its headers are
// dropped at its empty line, and the final reply starts over. Anything else
// (a line before the status, a header line without a colon) is refused.
void down_class::parse_headers()
{
    static const char crlf[] = "\r\n";
    // pos marks the end of the consumed lines. An unfinished line is left in in_buffer and
    // searched again from its start on the next call, so a line end split between two reads is
    // still found.
    size_t pos = 0;
    while (!header_done && !error) {
        auto from = in_buffer.begin() + (long)pos;
        auto end = std::search(from, in_buffer.end(), crlf, crlf + 2);
        if (end == in_buffer.end()) {
            // The unfinished line counts towards the limit too, so a reply that never ends its
            // line cannot grow the buffer without bound.
            if (header_bytes + (in_buffer.size() - pos) > http_max_header_bytes) error = EPROTO;
            break;
        }
        std::string line(from, end);
        pos = (size_t)(end - in_buffer.begin()) + 2;
        header_bytes += line.size() + 2;
        if (header_bytes > http_max_header_bytes) {
            error = EPROTO;
            break;
        }
        const bool have_status = status_code > 0;
        if (line.compare(0, 5, "HTTP/") == 0 && !have_status) {
            // In "HTTP/1.1 200 OK" the code's digits are at 9 to 11 and the reason starts at 13; a
            // line of just 12 characters is accepted with an empty reason.
            if (line.size() < 12 || !isdigit((unsigned char)line[9]) ||
                !isdigit((unsigned char)line[10]) || !isdigit((unsigned char)line[11])) {
                error = EPROTO;
                break;
            }
            status_code = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
            reason = line.size() > 13 ? line.substr(13) : std::string();
        } else if (!have_status) {
            error = EPROTO;
        } else if (line.empty()) {
            if (status_code >= 200) {
                end_headers();
            } else {
                // Back to "no status yet", so that the next line must again be a status line.
                // header_bytes is not reset: interim replies share the one limit.
                status_code = -1;
                reason.clear();
                headers.clear();
            }
        } else {
            std::string name, value;
            if (!split_header(line, &name, &value) || headers.size() >= (size_t)http_max_headers) {
                error = EPROTO;
                break;
            }
            // emplace keeps an existing entry, so when a name is repeated, in whatever letter
            // case, the first value counts.
            headers.emplace(name, value);
        }
    }
    // What remains is an unfinished line or, once header_done is set, the first bytes of the body.
    in_buffer.erase(in_buffer.begin(), in_buffer.begin() + (long)pos);
}

void down_class::write_body()
{
    // Without a file the body simply collects in in_buffer, and received does not move.
    if (!file || in_buffer.empty()) return;
    // The body is the announced length; bytes after it are no part of the
    // reply, however the connection splits them.
    size_t count = in_buffer.size();
    // With a length of 10 and 8 received, a chunk of 5 adds only 2.
    if (content_length >= 0 && (long long)count > content_length - received)
        count = (size_t)(content_length - received);
    received += (long long)count;
    // The fallback to EIO keeps error non-zero even if the failed write left errno at 0.
    if (count && fwrite(in_buffer.data(), 1, count, file) != count) error = errno ? errno : EIO;
    in_buffer.clear();
}

void down_class::take(const char* bytes, size_t count)
{
    in_buffer.insert(in_buffer.end(), bytes, bytes + count);
    parse_headers();
    if (header_done && !error) {
        // Reached only after the headers have ended, so a server that trickles out header lines
        // does not extend its time.
        last_activity = xtim.sec_since_start;
        write_body();
    }
}

bool down_class::body_arrived() const
{
    // received counts the bytes passed to the file and in_buffer those still held, so the sum
    // serves downloads with and without a file.
    return header_done && content_length >= 0 &&
           received + (long long)in_buffer.size() >= content_length;
}

void down_class::DoProcessing()
{
    if (!socket) return;
    if (socket->GetStatus() == NUVOSocket::status_connected) {
        if (!out_buffer.empty()) {
            long sent = socket->WriteData(out_buffer.data(), (long)out_buffer.size());
            // A write may take only part of the request; the rest stays at the front for the next
            // step.
            if (sent > 0) out_buffer.erase(out_buffer.begin(), out_buffer.begin() + sent);
        }
        long got = socket->ReadData(read_chunk.data(), (long)read_chunk.size());
        if (got > 0) {
            take(read_chunk.data(), (size_t)got);
            if (body_arrived()) socket->Disconnect(); // everything announced has arrived
        } else if (got == 0 && socket->ReceivedRelease()) {
            // The server's close ends the reply: a body without a length is
            // complete now; anything else stops short and fails.
            peer_closed = 1;
            socket->Disconnect();
        }
    }
}

// [SECTION] Polling

static bool is_dirchar(char c)
{
    return c == '\\' || c == ':' || c == '/';
}

static void write_report(down_class* d, const std::string& local, const std::string& server,
                         const std::string& path)
{
    xer << "HTTP Error for " << local << "\n"
        << "   server     =" << server << "\n"
        << "   file       =" << path << "\n"
        << "   IsDone     =" << (d->GetStat() == 3) << "\n"
        << "   IsComplete =" << d->IsComplete() << "\n"
        << "   IsErr      =" << d->IsErr() << "\n"
        << "   GetStat    =" << d->GetStat() << "\n"
        << "   GetOSErr   =" << d->GetOSErr() << "\n"
        << "   response   =" << d->reason << " (#" << d->status_code << ")\n\n";
    xer.flush();
}

http_class::~http_class()
{
    for (down_class*& d : slots_) {
        delete d;
        d = nullptr;
    }
}

down_class* http_class::slot(int n) const
{
    return n >= 0 && n < http_slot_count ? slots_[n] : nullptr;
}

int http_class::net_check(int slot, std::string server, std::string path, const std::string& local,
                          bool report)
{
    if (slot < 0 || slot >= http_slot_count) {
        MACIBM_alert(0, "Too many download objects requested!", "", "", "", ALERT_fatal);
        return 2;
    }
    // Networking is started once, before the first down_class is made, since its constructor looks
    // up an address and opens a socket.
    static int soc_inited = 0;
    if (!soc_inited) {
        NUVOSocket::StartupNetworking(true);
        soc_inited = 1;
        ot_inited = 1;
    }
    // A reference to the slot itself, so that setting d to null below frees the slot for a new
    // download.
    down_class*& d = slots_[slot];
    // Only the call that finds the slot empty uses server, path and local to set up a download;
    // later calls use them just for the report.
    if (!d) {
        if (!server.empty() && is_dirchar(server.back())) {
            MACIBM_alert(0, "net_check error! You have a dirchar at the end of the server name!",
                         "You should not!",
                         "Our convention is that a server name is simply a server name... with "
                         "no slash!",
                         server, ALERT_fatal);
            return 2;
        }
        if (path.empty() || !is_dirchar(path[0])) {
            MACIBM_alert(0,
                         "net_check error! You do not have a dirchar at the beginning of the "
                         "directory name!",
                         "You should!",
                         "Our convention is that a directory name does start with a slash "
                         "because it must include the hard drive,which is a dir char on unix!",
                         path, ALERT_fatal);
            return 2;
        }
        for (std::string* s : {&server, &path})
            for (char& c : *s)
                if (c == '\\' || c == ':') c = '/';
        // The user agent ends in the title's last four characters, so the title must have at least
        // four: with fewer, substr throws.
        const std::string title = app_version_title;
        std::map<std::string, std::string> headers = {
            {"Host", server},
            {"User-agent", "APL/" + title.substr(title.size() - 4)},
            {"Connection", "close"},
        };
        d = new down_class(server.c_str(), server_port, path.c_str(), false, headers, nullptr, 0,
                           local.c_str());
    }

    d->DoProcessing();
    const int status = d->SocketStatus();
    const bool running = d->socket && status != NUVOSocket::status_closed && !d->IsComplete() &&
                         d->error == 0 && status != NUVOSocket::status_error;
    if (running) {
        // Exactly 30 seconds without data still counts as busy; the download is dropped only
        // beyond that.
        if (xtim.sec_since_start - d->last_activity <= http_idle_limit) return 0;
        delete d; // a time-out is not reported
        d = nullptr;
        return 2;
    }
    // Commit stands last because it replaces the destination: it runs only for a complete 2xx
    // reply. A fully received 404 page falls through to failure, and deleting the object removes
    // its temporary file.
    if (!d->IsErr() && d->status_code >= 200 && d->status_code <= 299 && d->IsComplete() &&
        d->Commit()) {
        delete d;
        d = nullptr;
        return 1;
    }
    // The report reads the download's state, including an error set by a failed Commit, so it must
    // come before the delete.
    if (report) write_report(d, local, server, path);
    delete d;
    d = nullptr;
    return 2;
}

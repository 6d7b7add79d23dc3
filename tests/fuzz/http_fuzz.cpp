// HTTP replies, as the downloader takes them from the connection: the same
// bytes give the same outcome however the connection splits them, and a
// download that succeeds holds at most the announced length.

#include "fuzz_support.h"
#include "platform/http.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

struct outcome_t {
    bool ok;
    std::string body;
};

static outcome_t run(const uint8_t* data, size_t size, size_t piece, const char* dest)
{
    // No server: the download is fed by hand instead of from a socket.
    down_class d("0.0.0.0", 80, "/f", false, std::map<std::string, std::string>(), nullptr, 0,
                 dest);
    d.error = 0;
    d.status_code = -1;
    for (size_t at = 0; at < size && !d.body_arrived(); at += piece)
        d.take((const char*)data + at, std::min(piece, size - at));
    if (!d.body_arrived()) d.peer_closed = 1; // the server closes
    outcome_t o;
    o.ok = d.error == 0 && d.status_code >= 200 && d.status_code <= 299 && d.IsComplete() &&
           d.Commit();
    if (o.ok) {
        std::ifstream in(d.destination, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        o.body = s.str();
        if (d.content_length >= 0 && (long long)o.body.size() != d.content_length) {
            fprintf(stderr, "a download of %lld bytes holds %zu\n", d.content_length,
                    o.body.size());
            abort();
        }
    }
    return o;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(false);
    const outcome_t whole = run(data, size, size ? size : 1, "a.txt");
    for (size_t piece : {1, 7}) {
        const outcome_t split = run(data, size, piece, "b.txt");
        if (split.ok != whole.ok || split.body != whole.body) {
            fprintf(stderr, "pieces of %zu bytes end %s, the whole reply %s\n", piece,
                    split.ok ? "done" : "failed", whole.ok ? "done" : "failed");
            abort();
        }
    }
    return 0;
}

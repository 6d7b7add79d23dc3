#include "shell/about.h"

#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/xtime.h"
#include "foundation/zip_archive.h"
#include "foundation/alert.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "frame_fixture.h"
#include "scripted_events.h"
#include "loopback_server.h"
#include "foundation/window_state.h"
#include "platform/http.h"
#include "ui/screens.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sodium.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace
{

// The installer of the tests: it writes the arguments it was started with
// beside itself.
const char kRecorder[] = "#!/bin/sh\n"
                         "for a in \"$@\"; do echo \"$a\"; done > \"$0.part\"\n"
                         "mv \"$0.part\" \"$0.args\"\n";

std::string fixture(const char* name)
{
    return TempDir::read(testdata_path("serverlist/") + name);
}

std::string hex(const unsigned char* p, size_t n)
{
    std::string s(2 * n + 1, '\0');
    sodium_bin2hex(&s[0], s.size(), p, n);
    s.pop_back();
    return s;
}

// A key pair for signing installers.
struct Signer {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    Signer() { crypto_sign_keypair(pk, sk); }
    std::string key() const { return hex(pk, sizeof pk); }
    std::string sign(const std::string& data) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, (const unsigned char*)data.data(), data.size(), sk);
        return std::string((const char*)sig, sizeof sig);
    }
};

// A one-entry archive made with minizip's writer.
std::string one_entry_zip(const std::string& path, const std::string& name, const std::string& data,
                          unsigned mode)
{
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo zi = {};
    zi.external_fa = (uLong)mode << 16;
    zipOpenNewFileInZip(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zf, data.data(), (unsigned)data.size());
    zipCloseFileInZip(zf);
    zipClose(zf, nullptr);
    return TempDir::read(path);
}

class About : public testing::Test
{
  protected:
    About() : scope(tmp.path())
    {
        tmp.write("Resources/preferences/.keep", "");
        xer.open(tmp.path() + "Log.txt");
        kept_.save(xtim.sec_since_start);
        xtim.sec_since_start = 1000;
        kept_.save(about_version_server, about_update_key);
        about_version_server = "127.0.0.1";
        about_update_key = signer.key();
    }
    ~About() override { xer.close(); }
    std::string log()
    {
        xer.flush();
        return TempDir::read(tmp.path() + "Log.txt");
    }
    static int count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // Frames of the version check until the record changes as `done` says.
    template <class Done> void check_until(LoopbackServer& srv, about_state& st, Done done)
    {
        for (int i = 0; i < 4000 && !done(); ++i) {
            ABOUT_version_check(&st);
            srv.step();
            srv.wait();
        }
    }
    // Frames of the update until it leaves state 2.
    void update_until_done(LoopbackServer& srv, about_state& st)
    {
        for (int i = 0; i < 4000 && st.ins_state == ins_downloading; ++i) {
            ABOUT_update_step(&st);
            srv.step();
            srv.wait();
        }
    }
    // A newer release is on offer at /inst/setup.zip: state 1.
    about_state offered()
    {
        about_state st;
        st.version_final = 85020;
        st.final_server = "127.0.0.1";
        st.final_path = "/inst/setup.zip";
        ABOUT_decide(&st);
        return st;
    }
    // The program packed as the installer archive.
    std::string installer_zip(const char* program = kRecorder)
    {
        tmp.write("pack/setup", program);
        chmod((tmp.path() + "pack/setup").c_str(), 0755);
        EXPECT_EQ(file_to_zip("pack/setup", "pack/setup.zip"), 0);
        return TempDir::read(tmp.path() + "pack/setup.zip");
    }

    TempDir tmp;
    ScopedInstallFolder scope;
    Signer signer;
    state_guard kept_;
};

} // namespace

// [SECTION] The version check

TEST_F(About, ServerListsDecideWhatIsOffered)
{
    static const struct {
        const char* list;
        int state, is_latest, is_beta, found;
        const char* msg;
        const char* path;
    } cases[] = {
        {"up_to_date.txt", ins_finished, 1, 0, 1, "Your version of Aviorne is up to date.", ""},
        {"latest_beta.txt", ins_finished, 1, 0, 1, "You have the latest Aviorne beta.", ""},
        {"newer_beta.txt", ins_offered, 0, 1, 1, "", "/inst/beta.zip"},
        {"newer_release.txt", ins_offered, 0, 0, 1, "", "/inst/setup.zip"},
        {"no_final_version.txt", ins_finished, 1, 0, 1,
         "Can't connect to the net to find latest version.", ""},
        {"no_installer.txt", ins_finished, 0, 0, 1,
         "There is a new version of Aviorne available; visit our website to download the update.",
         ""},
        {"bad_installer.txt", ins_finished, 0, 0, 1,
         "There is a new version of Aviorne available; visit our website to download the update.",
         "inst/setup.zip"},
        {"wrong_version.txt", ins_finished, 1, 0, 0,
         "Can't connect to the net to find latest version.", ""},
    };
    for (const auto& c : cases) {
        LoopbackServer srv;
        srv.routes["/serverlist.txt"] = LoopbackServer::ok(fixture(c.list));
        about_state st;
        check_until(srv, st, [&] { return st.ins_state != ins_unchecked; });
        EXPECT_EQ(st.ins_state, c.state) << c.list;
        EXPECT_EQ(st.is_latest, c.is_latest) << c.list;
        EXPECT_EQ(st.is_beta, c.is_beta) << c.list;
        EXPECT_EQ(st.version_str_found, c.found) << c.list;
        EXPECT_EQ(st.err_msg, c.msg) << c.list;
        EXPECT_EQ(ABOUT_status_line(st), c.msg) << c.list;
        if (*c.path) {
            EXPECT_EQ(st.installer_path, c.path) << c.list;
        }
        EXPECT_EQ(srv.paths(), std::vector<std::string>{"/serverlist.txt"}) << c.list;
    }
    EXPECT_EQ(log(), "");
}

TEST_F(About, VersionsAndTheirTexts)
{
    about_state st;
    ASSERT_EQ(ABOUT_read_server_list(&st), 0); // no list yet
    tmp.write("Resources/preferences/serverlist.txt", fixture("newer_release.txt"));
    ASSERT_EQ(ABOUT_read_server_list(&st), 1);
    EXPECT_EQ(st.version_str_net, "8.60 of today");
    EXPECT_EQ(st.version_final, 85020);
    EXPECT_EQ(st.version_beta, -1);
    EXPECT_EQ(st.beta_path, "/inst/beta.zip");
    EXPECT_EQ(st.final_server, "127.0.0.1");

    // A release older than this build without a beta line: the latest beta.
    static const struct {
        int final, beta, state, is_beta;
    } cases[] = {
        {85016, -1, ins_finished, 0},    {85016, 85017, ins_finished, 0},
        {85016, 85018, ins_offered, 1},  {85018, -1, ins_offered, 0},
        {85017, 85099, ins_finished, 0},
    };
    for (const auto& c : cases) {
        about_state s;
        s.version_final = c.final;
        s.version_beta = c.beta;
        s.beta_server = s.final_server = "127.0.0.1";
        s.beta_path = s.final_path = "/x";
        ABOUT_decide(&s);
        EXPECT_EQ(s.ins_state, c.state) << c.final << " " << c.beta;
        EXPECT_EQ(s.is_beta, c.is_beta) << c.final << " " << c.beta;
    }
}

TEST_F(About, ListWithoutFinalLineIsFetchedAgainLater)
{
    LoopbackServer srv;
    srv.routes["/serverlist.txt"] = LoopbackServer::ok(fixture("no_final_line.txt"));
    about_state st;
    check_until(srv, st, [&] { return st.check_failures == 1; });
    EXPECT_EQ(st.err_msg, "Your version of Aviorne is up to date.");
    EXPECT_EQ(st.version_str_found, 0);
    for (int i = 0; i < 50; ++i)
        ABOUT_version_check(&st);
    EXPECT_EQ(srv.requests.size(), 1u); // not on every frame
    xtim.sec_since_start += about_retry_first;
    check_until(srv, st, [&] { return st.check_failures == 2; });
    EXPECT_EQ(srv.requests.size(), 2u);
}

TEST_F(About, OfflineCheckWaitsLongerAndLogsOnlyItsFirstFailures)
{
    http.server_port = LoopbackServer::closed_port();
    about_state st;
    std::vector<float> waits;
    for (int attempt = 1; attempt <= 8; ++attempt) {
        // A refused connection on the loopback fails at once.
        for (int i = 0; i < 4000 && st.check_failures < attempt; ++i)
            ABOUT_version_check(&st);
        ASSERT_EQ(st.check_failures, attempt);
        waits.push_back(st.next_check - xtim.sec_since_start);
        // Frames before the wait is over start nothing.
        ABOUT_version_check(&st);
        EXPECT_EQ(http.slot(0), nullptr);
        xtim.sec_since_start = st.next_check;
    }
    http.server_port = 80;
    EXPECT_EQ(waits, (std::vector<float>{2, 4, 8, 16, 32, 60, 60, 60}));
    // What the user sees is that of a check that never got through.
    EXPECT_EQ(st.ins_state, ins_unchecked);
    EXPECT_EQ(st.version_str_found, 0);
    EXPECT_EQ(ABOUT_status_line(st), "");
    const std::string text = log();
    EXPECT_EQ(count(text, "HTTP Error for Resources:preferences:serverlist.txt\n"),
              about_logged_failures);
    EXPECT_EQ(
        count(text, "The version check keeps failing; its further failures are not logged.\n"), 1);
}

// [SECTION] The update

TEST_F(About, SignedInstallerIsVerifiedUnpackedAndStarted)
{
    const std::string zip = installer_zip();
    LoopbackServer srv;
    srv.routes["/inst/setup.zip"] = LoopbackServer::ok(zip);
    srv.routes["/inst/setup.zip.sig"] = LoopbackServer::ok(signer.sign(zip));
    about_state st = offered();
    ASSERT_EQ(st.ins_state, ins_offered);
    st.ins_state = ins_downloading; // the update button
    // The shell's finish-up, as start-up installs it, says when it has run.
    state_guard finishup(MACIBM_hooks.finishup);
    MACIBM_hooks.finishup = [](int save) {
        MACIBM_finishup(save);
        fprintf(stderr, "finish-up %d\n", save);
    };
    EXPECT_EXIT(
        {
            update_until_done(srv, st);
            if (st.ins_state == ins_unpacked) ABOUT_update_step(&st);
            fprintf(stderr, "not started: %s\n", st.err_msg.c_str());
        },
        testing::ExitedWithCode(1), "finish-up 1");
    EXPECT_EQ(wait_for_file(tmp.path() + "setup.args"), "-path\n" + app_path + "\n");
}

TEST_F(About, InstallersThatAreNotStarted)
{
    Signer other;
    const std::string zip = installer_zip();
    std::string tampered = zip;
    tampered[tampered.size() / 2] ^= 1;
    const std::string climbing =
        one_entry_zip(tmp.path() + "pack/c.zip", "../setup", kRecorder, 0100755);
    const std::string dotted =
        one_entry_zip(tmp.path() + "pack/d.zip", "./setup", kRecorder, 0100755);
    const std::string plain = one_entry_zip(tmp.path() + "pack/p.zip", "setup", kRecorder, 0100644);
    const std::string no_unpack = ", so the installer was not unpacked.";
    const struct {
        const char* what;
        std::string served, sig, key;
        std::string msg;
        int requests;
        bool unpacked;
    } cases[] = {
        {"tampered", tampered, signer.sign(zip), signer.key(),
         "The installer's signature does not match" + no_unpack, 2, false},
        {"other key", zip, other.sign(zip), signer.key(),
         "The installer's signature does not match" + no_unpack, 2, false},
        {"short signature", zip, signer.sign(zip).substr(1), signer.key(),
         "The installer's signature does not match" + no_unpack, 2, false},
        {"no signature", zip, "", signer.key(),
         "I was unable to download the installer's signature" + no_unpack, 2, false},
        {"no key", zip, signer.sign(zip), "",
         "No key to check the installer with is set" + no_unpack, 0, false},
        {"bad key", zip, signer.sign(zip), std::string(64, 'g'),
         "The key to check the installer with is not valid" + no_unpack, 0, false},
        {"leaves the folder", climbing, signer.sign(climbing), signer.key(),
         "There was an error unzipping the installer: bad name (-37)", 2, false},
        {"not a single name", dotted, signer.sign(dotted), signer.key(),
         "The installer archive does not start with the installer itself, so nothing was started.",
         2, true},
        {"not executable", plain, signer.sign(plain), signer.key(),
         "There was an error launching the installer: " + std::string(error_str(EACCES)) + " (13)",
         2, true},
    };
    for (const auto& c : cases) {
        unlink((tmp.path() + "setup").c_str());
        LoopbackServer srv;
        srv.routes["/inst/setup.zip"] = LoopbackServer::ok(c.served);
        if (!c.sig.empty()) srv.routes["/inst/setup.zip.sig"] = LoopbackServer::ok(c.sig);
        about_update_key = c.key;
        about_state st = offered();
        st.ins_state = ins_downloading;
        update_until_done(srv, st);
        if (st.ins_state == ins_unpacked) ABOUT_update_step(&st); // returns only on failure
        EXPECT_EQ(st.ins_state, ins_finished) << c.what;
        EXPECT_EQ(st.err_msg, c.msg) << c.what;
        EXPECT_EQ(ABOUT_status_line(st), c.msg) << c.what;
        EXPECT_EQ((int)srv.requests.size(), c.requests) << c.what;
        EXPECT_EQ(access((tmp.path() + "setup").c_str(), F_OK) == 0, c.unpacked) << c.what;
        EXPECT_NE(access((tmp.path() + "setup.args").c_str(), F_OK), 0) << c.what;
        EXPECT_NE(access((tmp.path() + "../setup").c_str(), F_OK), 0) << c.what;
    }
}

TEST_F(About, ProgressLine)
{
    about_state st = offered();
    st.ins_state = ins_downloading;
    EXPECT_EQ(ABOUT_status_line(st), "Downloading the installer...0% complete");
    static const struct {
        const char* reply;
        const char* line;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\nsome", "Downloading the installer..."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nfour",
         "Downloading the installer...40% complete"},
    };
    for (const auto& c : cases) {
        LoopbackServer srv;
        srv.routes["/inst/setup.zip"] = {c.reply, false};
        // Until the reply has been sent and taken: then the download stalls.
        for (int i = 0; i < 4000 && !srv.replied(); ++i) {
            ABOUT_update_step(&st);
            srv.step();
            srv.wait();
        }
        ABOUT_update_step(&st);
        EXPECT_EQ(st.ins_state, ins_downloading);
        EXPECT_EQ(ABOUT_status_line(st), c.line);
        // Let the stalled download time out, freeing its slot.
        xtim.sec_since_start += http_idle_limit + 1;
        ABOUT_update_step(&st);
        EXPECT_EQ(st.ins_state, ins_finished);
        EXPECT_EQ(st.err_msg, "I was unable to download the installer from the net.");
        st.ins_state = ins_downloading;
    }
}

TEST(AboutDeath, LongUrlIsFatal)
{
    EXPECT_EXIT(go_to_URL(std::string(500, 'u')), testing::ExitedWithCode(1), "String too long!");
}

// The screen runs frame by frame until Return takes the user back to the
// main screen.
class AboutScreen : public FrameTest
{
};

TEST_F(AboutScreen, ReturnClosesTheScreen)
{
    TempDir tmp;
    ScopedInstallFolder scope(tmp.path());
    tmp.write("Resources/preferences/.keep", "");
    state_guard keep(about_version_server);
    about_version_server = "127.0.0.1"; // refused at once: the screen says it is offline
    push_key(SDL_SCANCODE_RETURN, 0, nullptr);
    MACIBM_about();
    EXPECT_EQ(mnw.scr_id, 0);
}

// A quit closes the screen at once, as its close box does: the close button
// leaves the main screen's quit to the next frame, SIGTERM (the platform's
// quit event) ends the program.
TEST_F(AboutScreen, AQuitClosesTheScreen)
{
    TempDir tmp;
    ScopedInstallFolder scope(tmp.path());
    tmp.write("Resources/preferences/.keep", "");
    state_guard keep(about_version_server);
    about_version_server = "127.0.0.1";
    for (const bool term : {true, false}) {
        app_done = app_quit_asked = 0;
        TEST_push_quit(term);
        MACIBM_about();
        EXPECT_EQ(mnw.scr_id, 0) << term;
        EXPECT_EQ(app_done, term ? 1 : 0);
        EXPECT_EQ(app_quit_asked, term ? 0 : 1);
    }
}

// A download's progress moves on with time: a pass draws it once it has
// shown otherwise for a thirtieth of a second, however long ago the last
// pass drawn was, and the passes before draw nothing.
TEST_F(AboutScreen, ADownloadsProgressIsDrawnOnceItHasShownOtherwiseAThirtiethOfASecond)
{
    TempDir tmp;
    ScopedInstallFolder scope(tmp.path());
    tmp.write("Resources/preferences/.keep", "");
    // The screen opened below is the window's until the guard puts the main
    // screen back: a test drawing after this one draws on the main screen.
    state_guard keep(about_update_key, mnw);
    about_update_key = std::string(64, '0'); // checked once the signature is in
    LoopbackServer srv;
    srv.routes["/inst/setup.zip"] = {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nfour", false};
    about_state st;
    st.version_str_found = 1;
    st.version_str_net = "8.60";
    st.installer_server = "127.0.0.1";
    st.installer_path = "/inst/setup.zip";
    st.ins_state = ins_downloading;
    MACIBM_startwind(screen_about);
    int drawn = 0;
    bool serve = false;
    auto pass = [&](double dt) {
        ABOUT_frame(&st);
        drawn += redraw.pass == pass_drawn;
        if (serve) srv.step();
        frame(dt);
    };
    // Opened, then left alone a second before the server replies.
    for (int i = 0; i < 10; ++i)
        pass(0.1);
    ASSERT_EQ(ABOUT_status_line(st), "Downloading the installer...");
    drawn = 0;
    serve = true;
    for (int i = 0; i < 400 && ABOUT_status_line(st).find("40%") == std::string::npos; ++i)
        pass(0);
    ASSERT_EQ(ABOUT_status_line(st), "Downloading the installer...40% complete");
    pass(redraw_min_period - 0.002);
    pass(0);
    EXPECT_EQ(drawn, 0);
    pass(0.004);
    pass(0);
    EXPECT_EQ(drawn, 1);
    // Let the stalled download time out, freeing its slot.
    xtim.sec_since_start += http_idle_limit + 1;
    ABOUT_update_step(&st);
    EXPECT_EQ(st.ins_state, ins_finished);
}

namespace
{

// The frames' clock of a screen run as the program runs it: the test's
// clock moved on by the time that really passed since `about_clock_from`.
std::chrono::steady_clock::time_point about_clock_from;
double about_paced_clock()
{
    return FrameTest::now +
           std::chrono::duration<double>(std::chrono::steady_clock::now() - about_clock_from)
               .count();
}

} // namespace

// The screen's download goes at its server's pace through the frame loop's
// own wait, which ends once the socket has more: a megabyte, read at most
// 64 kB a frame, arrives in frames that take less than a tick each on
// average, where each wait to its time would take a tick (1/60 s) at least.
TEST_F(AboutScreen, ADownloadEndsEachFramesWaitOnceItsSocketIsReady)
{
    TempDir tmp;
    ScopedInstallFolder scope(tmp.path());
    tmp.write("Resources/preferences/.keep", "");
    state_guard keep(about_update_key, MACIBM_frame_clock);
    about_update_key = std::string(64, '0'); // checked once the signature is in
    std::string body(1 << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = (char)(i * 2654435761u >> 13);
    ThreadedLoopbackServer server;
    server.srv.routes["/inst/setup.zip"] = LoopbackServer::ok(body);
    server.start();
    about_state st;
    st.version_str_found = 1;
    st.version_str_net = "8.60";
    st.installer_server = "127.0.0.1";
    st.installer_path = "/inst/setup.zip";
    st.ins_state = ins_downloading; // the update button
    MACIBM_startwind(screen_about);
    about_clock_from = std::chrono::steady_clock::now();
    MACIBM_frame_clock = about_paced_clock;
    int frames = 0;
    for (; frames < 2000 && st.ins_state == ins_downloading; ++frames) {
        ABOUT_frame(&st);
        if (st.signature_step == 1) break; // the installer has arrived
        MACIBM_event_proc();
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - about_clock_from).count();
    MACIBM_startwind(screen_main);
    ASSERT_EQ(st.signature_step, 1) << st.err_msg;
    EXPECT_TRUE(TempDir::read(tmp.path() + "Resources/preferences/installer.zip") == body);
    EXPECT_GE(frames, 16);
    EXPECT_LT(took, frames / 60.0) << frames << " frames";
}

#include "shell/about.h"

#include "foundation/alert.h"
#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "foundation/xtime.h"
#include "foundation/zip_archive.h"
#include "platform/http.h"
#include "platform/system_alert.h"
#include "shell/frame_loop.h"
#include "ui/buttons.h"
#include "ui/draw2d.h"
#include "ui/labels.h"
#include "ui/screens.h"
#include "ui/text.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>

#ifndef VELDMARK_VERSION_SERVER
#define VELDMARK_VERSION_SERVER "versions.veldmark.example"
#endif
#ifndef VELDMARK_SITE_ADDRESS
#define VELDMARK_SITE_ADDRESS "https://www.veldmark.example"
#endif
#ifndef VELDMARK_UPDATE_KEY
#define VELDMARK_UPDATE_KEY ""
#endif

std::string about_version_server = VELDMARK_VERSION_SERVER;
std::string about_site_address = VELDMARK_SITE_ADDRESS;
std::string about_update_key = VELDMARK_UPDATE_KEY;

about_state abt;

static const int kAboutScreen = 994;
static const int kListSlot = 0;
static const int kInstallerSlot = 1;

// [SECTION] The version check

// A server name and path as the downloader takes them: the name without a
// separator at its end, the path starting with one. The list comes from the
// net, so a malformed pair is treated as no installer rather than handed to
// the downloader, which would end the program over it.
static bool installer_usable(const std::string& server, const std::string& path)
{
    auto dirchar = [](char c) { return c == '/' || c == '\\' || c == ':'; };
    return !server.empty() && !path.empty() && !dirchar(server.back()) && dirchar(path[0]);
}

int ABOUT_read_server_list(about_state* st)
{
    xmap_class list;
    static const int versions[] = {820, 0};
    if (!list.retry(about_server_list) || !list.check_file(file_kind_text, versions, "SERVERS"))
        return 0;
    while (!list.at_end()) {
        if (list.TXT_str_scan_match("BETA", 1)) {
            // The beta's version text is not shown.
        } else if (list.TXT_str_scan_match("FINAL", 1)) {
            list.TXT_str_scan_eoln(&st->version_str_net);
            st->version_str_found = 1;
            continue;
        } else if (list.TXT_str_scan_match("BETA_INSTALLER_MAC", 1)) {
            list.TXT_str_scan_space(&st->beta_server);
            list.TXT_str_scan_space(&st->beta_path);
        } else if (list.TXT_str_scan_match("FINAL_INSTALLER_MAC", 1)) {
            list.TXT_str_scan_space(&st->final_server);
            list.TXT_str_scan_space(&st->final_path);
        } else if (list.TXT_str_scan_match("BETA_VERSION", 1)) {
            st->version_beta = list.TXT_int_scan();
        } else if (list.TXT_str_scan_match("FINAL_VERSION", 1)) {
            st->version_final = list.TXT_int_scan();
        }
        list.TXT_str_scan_eoln();
    }
    return 1;
}

void ABOUT_decide(about_state* st)
{
    st->is_latest = 1;
    st->is_beta = 0;
    st->ins_state = ins_finished;
    if (st->version_final == -1) {
        st->err_msg = "Can't connect to the net to find latest version.";
        return;
    }
    if (st->version_final == app_build_number) {
        st->err_msg = "Your version of Aviorne is up to date.";
        return;
    }
    if (st->version_final < app_build_number) {
        if (st->version_beta <= app_build_number) {
            st->err_msg = "You have the latest Aviorne beta.";
            return;
        }
        st->is_beta = 1;
    }
    st->is_latest = 0;
    st->installer_server = st->is_beta ? st->beta_server : st->final_server;
    st->installer_path = st->is_beta ? st->beta_path : st->final_path;
    if (!installer_usable(st->installer_server, st->installer_path)) {
        st->err_msg = st->is_beta ? "There is a newer beta of Aviorne available; visit our website "
                                    "to download the update."
                                  : "There is a new version of Aviorne available; visit our "
                                    "website to download the update.";
        return;
    }
    st->ins_state = ins_offered;
}

void ABOUT_version_check(about_state* st)
{
    if (st->version_str_found || xtim.sec_since_start < st->next_check) return;
    const bool report = st->logged_failures < about_logged_failures;
    int result = http.net_check(kListSlot, about_version_server, "/serverlist.txt",
                                about_server_list, report);
    if (result == 0) return;
    if (result == 1) {
        ABOUT_read_server_list(st);
        ABOUT_decide(st);
        if (st->version_str_found) return;
    } else if (report && ++st->logged_failures == about_logged_failures) {
        xer << "The version check keeps failing; its further failures are not logged.\n";
        xer.flush();
    }
    // No "FINAL" line yet: ask again later, not on every frame, so that an
    // offline check neither stalls the frames on the name lookup nor fills
    // the log.
    float wait = about_retry_first;
    for (int i = 0; i < st->check_failures && wait < about_retry_max; ++i)
        wait *= 2;
    st->next_check = xtim.sec_since_start + std::min(wait, about_retry_max);
    ++st->check_failures;
}

// [SECTION] The update

static bool hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

static const char kNotUnpacked[] = ", so the installer was not unpacked.";

// Reads the public key; empty when it is good, else why not.
static std::string read_key(const std::string& key_hex,
                            unsigned char key[crypto_sign_PUBLICKEYBYTES])
{
    if (key_hex.empty())
        return std::string("No key to check the installer with is set") + kNotUnpacked;
    size_t key_len = 0;
    if (key_hex.size() != 2 * crypto_sign_PUBLICKEYBYTES ||
        !std::all_of(key_hex.begin(), key_hex.end(), hex_digit) ||
        sodium_hex2bin(key, crypto_sign_PUBLICKEYBYTES, key_hex.c_str(), key_hex.size(), nullptr,
                       &key_len, nullptr) != 0 ||
        key_len != crypto_sign_PUBLICKEYBYTES)
        return std::string("The key to check the installer with is not valid") + kNotUnpacked;
    return std::string();
}

std::string ABOUT_verify_installer(const std::string& archive, const std::string& signature,
                                   const std::string& key_hex)
{
    if (sodium_init() < 0)
        return std::string("The installer's signature could not be checked") + kNotUnpacked;
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    std::string why = read_key(key_hex, key);
    if (!why.empty()) return why;

    xmap_class sig, zip;
    if (!sig.retry(signature) || sig.end() - sig.begin() != crypto_sign_BYTES ||
        !zip.retry(archive) ||
        crypto_sign_verify_detached(sig.begin(), zip.begin(),
                                    (unsigned long long)(zip.end() - zip.begin()), key) != 0)
        return std::string("The installer's signature does not match") + kNotUnpacked;
    return std::string();
}

// The application must be a single name in the install folder.
static bool single_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/:\\") == std::string::npos;
}

static void finish(about_state* st, const std::string& message)
{
    st->err_msg = message;
    st->ins_state = ins_finished;
}

static void unpack_installer(about_state* st)
{
    std::string why =
        ABOUT_verify_installer(about_installer_zip, about_installer_sig, about_update_key);
    if (!why.empty()) return finish(st, why);

    st->installer_app_name.clear();
    int err = zip_to_file(about_installer_zip, "", &st->installer_app_name, 0);
    if (err) {
        char text[600];
        snprintf(text, sizeof text, "There was an error unzipping the installer: %s (%d)",
                 error_str(err), err);
        return finish(st, text);
    }
    std::string& name = st->installer_app_name;
    if (!name.empty() && (name.back() == '/' || name.back() == ':' || name.back() == '\\'))
        name.pop_back();
    if (!single_name(name))
        return finish(st, "The installer archive does not start with the installer itself, so "
                          "nothing was started.");
    st->ins_state = ins_unpacked;
}

void ABOUT_update_step(about_state* st)
{
    if (st->ins_state == ins_downloading) {
        // Nothing is fetched that could not be checked.
        unsigned char key[crypto_sign_PUBLICKEYBYTES];
        std::string why = read_key(about_update_key, key);
        if (!why.empty()) return finish(st, why);
        const bool signature = st->signature_step == 1;
        int result = http.net_check(kInstallerSlot, st->installer_server,
                                    st->installer_path + (signature ? ".sig" : ""),
                                    signature ? about_installer_sig : about_installer_zip);
        if (result == 0) return;
        st->signature_step = 0;
        if (result == 2)
            return finish(st, signature ? "I was unable to download the installer's signature, "
                                          "so the installer was not unpacked."
                                        : "I was unable to download the installer from the net.");
        if (!signature) {
            st->signature_step = 1;
            return;
        }
        unpack_installer(st);
    } else if (st->ins_state == ins_unpacked) {
        // Returns only when the installer could not be started.
        int err = launch_app(st->installer_app_name, app_path);
        char text[600];
        snprintf(text, sizeof text, "There was an error launching the installer: %s (%d)",
                 error_str(err), err);
        finish(st, text);
    }
}

std::string ABOUT_status_line(const about_state& st)
{
    if (st.ins_state == ins_finished) return st.err_msg;
    if (st.ins_state != ins_downloading) return std::string();
    const down_class* d = http.slot(kInstallerSlot);
    int percent = d ? d->Percent() : 0;
    if (percent < 0) return "Downloading the installer...";
    return "Downloading the installer..." + std::to_string(percent) + "% complete";
}

// [SECTION] The screen

void go_to_URL(std::string url)
{
    if (url.size() >= 500) {
        MACIBM_alert(0, "String too long!", url, "", "", ALERT_fatal);
        return;
    }
    PLAT_open_url(url);
}

// The author and credit lines: wording of our own.
static const char kAuthorLine[] = "Veldmark is written and kept up by its own small team.";
static const char* const kCredits[6] = {
    "Previews drawn with the scenery code of the simulator itself.",
    "Facades, forests and roads shown as the simulator will build them.",
    "Thanks to the scenery artists who tried every build and said what was wrong.",
    "Thanks to everyone who sent in a log file.",
    "Bitmap fonts and interface art made for this program.",
    "Archives by minizip and zlib; installer signatures checked with libsodium.",
};

std::string ABOUT_version_line(const about_state& st)
{
    if (st.version_str_found)
        return "The current version of Aviorne at " + about_site_address + " is now " +
               st.version_str_net;
    return "I could not connect to the net to find the current version of Aviorne at " +
           about_site_address + "!";
}

void ABOUT_draw_texts(const about_state& st)
{
    // Lines from the top of the frame down, in interface units.
    const float x = 20, wrap = mnw.scr_dx - 40;
    float y = mnw.scr_dy - 45;
    OGL_string(46, x, y, app_version_title, wrap, 100);
    // The wrap breaks after a ':' or '/' as after a blank: a version line
    // too long for one row breaks before the address, which stays whole.
    std::string version = ABOUT_version_line(st);
    bool wraps = false;
    OGL_fit_lines(version, wrap, 1, &wraps);
    const size_t address = version.find(" " + about_site_address);
    if (wraps && address != std::string::npos) version[address] = '\n';
    OGL_string(46, x, y -= 10, version, wrap, 100);
    OGL_string(48, x, y -= 20, kAuthorLine, wrap, 100);
    OGL_string(48, x, y -= 10, about_site_address, wrap, 100);
    y -= 30;
    for (const char* credit : kCredits)
        OGL_string(46, x, y -= 10, credit, wrap, 100);
    OGL_string(57, x, y - 40, ABOUT_status_line(st), wrap, 100);
}

// The row of buttons below the inner panel, in units of the frame: the site
// button centred at x = 190, the update button at x = 442.
static const float kButtonRowY = 17, kSiteX = 190, kUpdateX = 442, kRowMargin = 10;

void ABOUT_draw(about_state* st)
{
    OGL_plot_back_col();
    BTN_fillwin(1, 21);
    float next_x, next_y;
    BTN_subwin(0, 15, -1, 35, -1, -1, "", &next_x, &next_y);
    ABOUT_draw_texts(*st);

    // The site button keeps to the row between the frame's margins, left of
    // the update button when that shows: moved to stay inside it, and its
    // label cut with "..." where the row is too short for the whole label.
    const bool offered = st->ins_state == ins_offered;
    const std::string update = st->is_beta ? " Get New Beta! " : "Update Aviorne!";
    const float right =
        offered ? kUpdateX - BTN_action_width(update) / 2 - kRowMargin : mnw.scr_dx - kRowMargin;
    const std::string site = OGL_fit_string("Go to " + about_site_address +
                                                " for free updates and tons of other cool stuff!",
                                            right - kRowMargin - BTN_action_width(""));
    const float width = BTN_action_width(site);
    const float x = std::min(std::max(kSiteX, kRowMargin + width / 2), right - width / 2);
    if (BTN_action(x, kButtonRowY, -1, 0, 1, site)) go_to_URL(about_site_address);
    if (offered && BTN_action(kUpdateX, kButtonRowY, -1, 0, 1, update))
        st->ins_state = ins_downloading;
}

// What the screen shows of the record: the version line, the status line
// (a download's percent) and the update button's label, none while no build
// is offered.
static std::string shown_of(const about_state& st)
{
    std::string button;
    if (st.ins_state == ins_offered) button = st.is_beta ? "beta" : "final";
    return ABOUT_version_line(st) + '\n' + ABOUT_status_line(st) + '\n' + button;
}

void ABOUT_frame(about_state* st)
{
    ABOUT_version_check(st);
    ABOUT_update_step(st);
    // The frame's wait ends once the running download's socket is ready:
    // it goes at its server's pace, not one read a frame.
    for (int slot : {kInstallerSlot, kListSlot}) {
        short events = 0;
        down_class* d = http.slot(slot);
        const int fd = d ? d->wait_on(&events) : -1;
        if (fd < 0) continue;
        MACIBM_wake_on(fd, events);
        break;
    }
    // A check or download that changed what the screen shows draws the
    // pass. A download's progress moves on with time: it is drawn once it
    // has shown otherwise for redraw_min_period, so at most 30 times a
    // second. Nothing else on the screen changes with time, so the window
    // keeps showing the last pass drawn until something that feeds it
    // changes.
    const std::string shown = shown_of(*st);
    const bool changed = shown != st->shown;
    const bool progress = changed && st->ins_state == ins_downloading;
    if (changed && !progress) REDRAW_pass_ask();
    if (!REDRAW_pass()) {
        if (progress) REDRAW_ask_at(xtim.sec_since_start + redraw_min_period);
        return;
    }
    st->shown = shown;
    ABOUT_draw(st);
}

void MACIBM_about()
{
    MACIBM_startwind(kAboutScreen);
    while (mnw.scr_id == kAboutScreen) {
        // A quit closes the screen as its close box does.
        if (app_leave_modal()) {
            MACIBM_startwind(screen_main);
            return;
        }
        ABOUT_frame(&abt);
        MACIBM_event_proc();
    }
}

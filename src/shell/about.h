// The about screen (screen 994) and the version check.
//
// The screen shows the program's version, asks the version server for the
// server list "/serverlist.txt" and tells whether this build is up to date.
// When a newer build with an installer is offered, the update button starts
// the update: the installer archive is downloaded, its detached Ed25519
// signature (the archive's path + ".sig" on the same server) is checked
// against the public key `about_update_key`, and only a verified archive is
// unpacked into the install folder and its application started, after which
// the program saves and quits.
//
// The logic runs without drawing: ABOUT_version_check and ABOUT_update_step
// advance the state record once per frame, ABOUT_status_line says what the
// status line shows; ABOUT_draw draws a frame of the screen from the record.
// The site and update buttons join the drawing once the widgets exist.
#pragma once

#include <string>

// [SECTION] Settings (the build sets them; see CMakeLists.txt)
extern std::string about_version_server; // host of the version server
extern std::string about_site_address;   // the maker's web site, as shown and opened
extern std::string about_update_key;     // installers' Ed25519 public key, 64 hex digits;
                                         // empty: no installer is ever unpacked

// Files of the install folder.
constexpr const char* about_server_list = "Resources:preferences:serverlist.txt";
constexpr const char* about_installer_zip = "Resources:preferences:installer.zip";
constexpr const char* about_installer_sig = "Resources:preferences:installer.zip.sig";

// The version check, repeated until a list with a "FINAL" line has been read,
// waits before each new attempt: about_retry_first seconds after the first
// failed one, twice as long after each further one, at most about_retry_max.
// Only the first about_logged_failures failed downloads write their reports.
constexpr float about_retry_first = 2;
constexpr float about_retry_max = 60;
constexpr int about_logged_failures = 3;

// Update states (`ins_state`).
enum {
    ins_unchecked = 0,   // no server list read yet: nothing shown
    ins_offered = 1,     // a newer build with an installer: the update button
    ins_downloading = 2, // the installer and its signature are being downloaded
    ins_unpacked = 3,    // verified and unpacked: the installer is started
    ins_finished = 4,    // err_msg shown on the status line
};

// What the about screen keeps for the whole run: a second opening continues
// where the first left off.
struct about_state {
    std::string version_str_net;          // the current release's version text
    int version_str_found = 0;            // 1 once a list held a "FINAL" line
    int version_final = -1;               // build number of the current release
    int version_beta = -1;                // build number of the current beta
    int is_latest = 1;                    // no newer build is offered
    int is_beta = 0;                      // the newer build offered is a beta
    std::string beta_server, beta_path;   // "BETA_INSTALLER_MAC" of the list
    std::string final_server, final_path; // "FINAL_INSTALLER_MAC" of the list
    std::string installer_server;         // the offered build's installer
    std::string installer_path;
    std::string installer_app_name; // the application unpacked from the archive
    std::string err_msg;            // the status message
    int ins_state = ins_unchecked;

    int check_failures = 0;  // version checks in a row that found no "FINAL" line
    int logged_failures = 0; // failed list downloads whose report went to the log
    float next_check = 0;    // no new version check starts before this time
    int signature_step = 0;  // state 2: 0 the archive is downloading, 1 its signature
    std::string shown;       // what the last pass drawn showed of the record
};

extern about_state abt;

// Runs the about screen until it is closed (its close box, or a quit:
// app_leave_modal).
void MACIBM_about();

// One frame of the about screen on the record: the version check, the update
// step, and the drawing when the pass draws (REDRAW_pass): when what the
// screen shows of the record changed (a check got through, a download's
// percent) or anything else that feeds it (the mouse, a click or key).
void ABOUT_frame(about_state* st);

// Polls the version check (download slot 0) unless a "FINAL" line has been
// read or the next attempt is not yet due; reads and decides on success.
void ABOUT_version_check(about_state* st);

// Reads the server list file into the record; 0 when it can't be read or
// its header isn't that of a server list.
int ABOUT_read_server_list(about_state* st);

// Decides from the record's versions what is offered: is_latest, is_beta,
// err_msg and ins_state.
void ABOUT_decide(about_state* st);

// States 2 and 3: downloads the installer and its signature (slot 1),
// verifies, unpacks and starts it. Every failure ends in state 4 with its
// message.
void ABOUT_update_step(about_state* st);

// The status line's text: the progress in state 2, err_msg in state 4,
// else nothing.
std::string ABOUT_status_line(const about_state& st);

// Empty when the file `signature` (64 bytes) holds a valid Ed25519 signature
// of the file `archive` (both install-folder relative) under the public key
// (64 hex digits); else the status message that says why not.
std::string ABOUT_verify_installer(const std::string& archive, const std::string& signature,
                                   const std::string& key_hex);

// The version line: the current release at the maker's site, or that the
// check did not get through.
std::string ABOUT_version_line(const about_state& st);

// The screen's texts: the version, author, site and credit lines and the
// status line, in the frame of the current screen.
void ABOUT_draw_texts(const about_state& st);

// Draws one frame of the screen from the record (the current screen must be
// 994): background, frames, the version, author, site and credit lines and
// the status line.
void ABOUT_draw(about_state* st);

// Opens the URL in the user's web browser. 500 characters or more is the
// fatal alert "String too long!".
void go_to_URL(std::string url);

// The texture manager: every OpenGL texture of the program, by slot number.
//
// A slot number is at the same time the index of the slot's record and the
// OpenGL texture name its image is uploaded under (names are never generated).
// Fixed slots 1..3386 are chosen by the callers; slot argument 0 asks for an
// automatic slot, taken from 3387 up and found again by its path, so each file
// is read once. Slot 3385 is the placeholder that every failed load shows.
// A texture the program draws itself lives in a slot too (own_slot), so no
// two pictures can share a GL name.
//
// Loading (load_texture and friends) reads a PNG or 24-bit BMP through the
// readers of gfx/image_io.h into a scratch buffer, scales it to the
// texture-resolution setting, pads it to a power-of-two texture and uploads it.
// Everything here runs on the main thread, which owns the GL context.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// What a missing or unreadable image does.
enum tex_fail_mode {
    tex_fail_quiet = 0,      // nothing reported; the slot shows the placeholder
    tex_fail_scenery = 1,    // scenery failure flag raised, one log line
    tex_fail_aircraft = 2,   // aircraft failure flag raised, one log line
    tex_fail_instrument = 3, // instrument failure flag raised, one log line
    tex_fail_fatal = 4,      // fatal alert: a file of the installation is missing
};

// When a load happens. Every load happens at once; the value is only checked.
enum tex_load_time {
    tex_load_now = 100,
    tex_load_deferred = 101, // the background loader's slots
    tex_load_world = 102,    // world start-up; also the load time of a free slot
};

// Slots with a role inside the manager.
const int tex_slot_placeholder = 3385; // "Resources:bitmaps:blank.png"
const int tex_slot_last_fixed = 3386;  // the highest slot a caller may name
const int tex_slot_first_auto = 3387;  // the lowest automatic slot

// Load types: only -100 makes a texture; the others leave a picture in a
// scratch buffer (gfx/image_io.h says where).
const int tex_type_texture = -100;
const int tex_type_bitmap = -101;          // load_bitmap: the main scratch image
const int tex_type_instrument = -102;      // load_instrument: the second buffer only
const int tex_type_instrument_over = -103; // load_instrument: composited over the main image
const int tex_type_bitmap_over = -104;     // load_bitmap: composited over the main image
const int tex_type_free = -105;            // the load type of a free slot

// Load flags (0..2047). The low three bits are the colour code:
// 1 RGB, 2 RGBA, 3 alpha (grey), 4 RGB or RGBA as the file has it (3 bytes
// without alpha), 5 the same (4 bytes with alpha), 6 depth, 7 RGB; 0 is refused.
const int tex_flag_color = 0x07;
const int tex_color_rgb = 1;
const int tex_color_rgba = 2;
const int tex_color_alpha = 3;
const int tex_color_file_rgb = 4;  // RGB, or RGBA when the file has alpha
const int tex_color_file_rgba = 5; // RGBA, or RGB when the file has none
const int tex_color_depth = 6;
const int tex_color_rgb_too = 7; // as tex_color_rgb
const int tex_flag_mipmap = 0x08;
const int tex_flag_clamp = 0x10;
const int tex_flag_double = 0x20;   // double the resolution factor (at most 1)
const int tex_flag_halve = 0x40;    // halve the resolution factor
const int tex_flag_no_scale = 0x80; // factor 1 whatever the setting
const int tex_flag_main = 0x100;    // decode into, and upload from, the main scratch image
const int tex_flag_keep = 0x200;    // no effect; kept in the slot's flags
const int tex_flag_key = 0x400;     // key-colour transparency for PNG files

// The working record of one load.
struct tex_load_vars {
    tex_fail_mode fail = tex_fail_quiet;
    int load_type = tex_type_texture;
    int slot = 0;
    int flags = 0;
    int progress = 0;             // not 0: show the start-up progress message
    int format = 0;               // GL pixel format
    unsigned char bytes = 0;      // bytes per pixel: 1, 3 or 4
    int alpha = 0;                // the file decides between 3 and 4 bytes
    int image_w = 0, image_h = 0; // size after scaling
    int tex_w = 0, tex_h = 0;     // the power-of-two texture holding it
    std::string path;
    std::string why;                 // why a picture that exists could not be used
    unsigned char* pixels = nullptr; // rows bottom up, tex_w x bytes long (textures)
};

// Whoever runs a background load: the manager asks it to finish before any
// load of its own, since both share the scratch buffers.
class tman_force_finish_obj
{
  public:
    virtual void force_finish() = 0;
};

const int tman_units = 6; // texture units the bind cache covers

class tman_class
{
  public:
    // One slot. Other parts read these fields directly by slot number.
    struct ref_dat_struct {
        std::string path = "un-inited"; // install-relative path as the caller gave it
        int load_type = tex_type_free;
        unsigned tex_name = 0;          // slot number once uploaded; 3385 after a failed load
        float image_w = 0, image_h = 0; // the image inside the texture, pixels
        float tex_w = 0, tex_h = 0;     // the texture, a power of two up to 1024
        int vram = 0;                   // video-memory estimate, bytes; 0 when nothing is uploaded
        int format = 0;                 // GL pixel format of the upload
        int load_time = tex_load_world;
        int flags = 0;
        int fail = tex_fail_fatal;
        int use_count = -1; // -1: never counted
    };

    tman_class();
    ~tman_class();

    int bkgnd_cursor = 0; // first slot the background scan has not passed
    int num_loaded = 0;   // slots with an uploaded texture
    int num_total = 0;    // slots in use
    std::vector<ref_dat_struct> refs;
    int bound_tex[tman_units]; // name last bound per unit; -1 forces the next bind
    int bound_env[tman_units]; // mode last applied per unit; -1 forces the next bind
    int scene_fail = 0, plane_fail = 0, instl_fail = 0; // 0 none, 1 not yet reported, 2 muted
    tex_load_vars* async_load = nullptr;                // the pending background load
    int async_result = 0;                               // its reader result
    tman_force_finish_obj* finisher = nullptr;          // not null exactly while a load is pending

    int total_texes() const { return num_total; }
    int loaded_texes() const { return num_loaded; }
    int tot_vram() const;    // frame buffer plus every slot's estimate, bytes
    float scale_rat() const; // the factor of the texture-resolution setting

    int has_scene_load_fail() const { return scene_fail == 1; }
    int has_plane_load_fail() const { return plane_fail == 1; }
    int has_instl_load_fail() const { return instl_fail == 1; }
    void mute_scene_load_fail() { scene_fail = 2; }
    void mute_plane_load_fail() { plane_fail = 2; }
    void mute_instl_load_fail() { instl_fail = 2; }
    void reset_scene_load_fail() { scene_fail = 0; }
    void reset_plane_load_fail() { plane_fail = 0; }
    void reset_instl_load_fail() { instl_fail = 0; }

    // Binds the slot's texture on a texture unit with an environment mode
    // (0 = GL_MODULATE, 1..21 the combiner modes). A repeated bind of the same
    // texture and mode makes no GL call. Leaves unit 0 selected.
    void bind_ref(int slot, int unit, int mode);
    // Forgets the bind cache, so the next bind_ref on each unit calls GL again.
    void reset_bind();
    void set_blend_level(int unit, float level);
    void set_chroma_key(const unsigned char* rgba); // the PNG key colour

    void start_use_tex(int slot);
    void stop_use_tex(int slot);
    void purge_unused_texes();     // unloads every counted slot whose count is back to 0
    void unload_texture(int slot); // a slot never made is left alone

    // The background loader's protocol (see tman_force_finish_obj).
    int load_scenery_async_register(tman_force_finish_obj* finisher);
    int load_scenery_async_work();
    void load_scenery_async_finalize();
    int num_remaining_async_texes() const;
    void load_all_scenery_texes();

    // Loads path into slot manual_ref (1..3386), or with 0 into an automatic
    // slot found or made for the path. Returns the slot; 0 for an empty path
    // and for a fixed slot whose file could not be read. In a user's load
    // (gfx/image_io.h) a slot of the path that shows the placeholder is read
    // again.
    int load_texture(tex_fail_mode fail, int manual_ref, int flags, tex_load_time time,
                     const std::string& path);
    // load_texture for a load the user started (gfx/image_io.h): a picture
    // that exists but can't be decoded is a warning naming it, and its slot
    // shows the placeholder as for a missing file, with no later notice of
    // missing textures for it. *undecodable, when not null, says whether
    // that happened. A slot of the path that shows the placeholder is read
    // again, so a mended picture loads. manual_ref not 0 loads into that
    // fixed slot.
    int load_user_texture(tex_fail_mode fail, int flags, tex_load_time time,
                          const std::string& path, int* undecodable, int manual_ref = 0);
    // Reads a picture into the main scratch image (rows of 1024 pixels), over
    // what is there when overlay is not 0. Its size goes to refs[0].image_w/h.
    int load_bitmap(tex_fail_mode fail, int overlay, int flags, const std::string& path);
    int load_instrument(tex_fail_mode fail, int slot, int flags, const std::string& path,
                        int separate);
    void force_load_tex(int slot);
    // The slot of a texture its caller makes and fills itself (a picture the
    // program draws, not a file), so that its GL name is one the manager
    // owns and no load can take: an automatic slot taken on the first call
    // with a name and found again by it after. The slot binds as loaded
    // (texture name = slot, bind_ref works) and is never counted, so no
    // purge drops it; it holds what the caller uploads under its number.
    // The name is kept behind a NUL character, which no file's path holds,
    // so no load of a path finds the slot. After unload_texture or a
    // manager started afresh the next call takes a slot anew, maybe another
    // or the same number: *made (when not null) says the slot was taken by
    // this call and holds no texture yet.
    int own_slot(const std::string& name, int* made = nullptr);

    // One load into a known slot: the read step, then the upload step.
    int load_texture_int(tex_fail_mode fail, int load_type, int slot, int flags,
                         const std::string& path, int progress);
    int load_texture_io(tex_load_vars* v);
    int load_texture_ogl(tex_load_vars* v, int result);

  private:
    void grow_to(int slot);
    int free_auto_slot() const; // the slot a new automatic texture takes
};

// The one texture manager (defined with the program-wide globals).
extern tman_class tman;

// Path lookup of slots loaded by path, and the record of the background load.
extern std::unordered_map<std::string, int> tex_hash;
extern tex_load_vars async_vars;
// The PNG key colour (set_chroma_key) and GL_MAX_TEXTURE_SIZE of the last load.
extern unsigned char key_color[4];
extern int maxtexdim;
// Goes up by one with every upload of texture pixels and is never reset, so
// whoever keeps facts about a texture's pixels can tell they may be stale.
extern unsigned tex_upload_serial;

// The picture a caller has laid out in the main scratch image for a
// "scratch_array..." path, in pixels.
extern int scratch_dx, scratch_dy;

// Scale and sizes of a picture of width x height for a load; reader 1 the
// scratch buffer, 2 PNG, 3 BMP. Returns the factor.
float get_scale(const std::string& path, int slot, int load_type, int flags, int width, int height,
                int* image_w, int* image_h, int* tex_w, int* tex_h, int* off_x, int* off_y,
                int reader);
// Fatal alert unless 1 <= n <= 1024 (a picture from outside the program
// fails its load instead, IMG_refuse_softly); returns whether n is inside.
bool check_dxy(int n, const std::string& path);
// The fatal alert of a value out of range: the message, the path, "value:"
// and the value.
void tex_range_alert(const char* message, const std::string& path, double value);

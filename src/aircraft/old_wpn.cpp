#include "aircraft/old_wpn.h"

#include "aircraft/veh_private.h"
#include "aircraft/veh_record.h"
#include "foundation/alert.h"
#include "foundation/xmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

alignas(4) unsigned char old_wpn[old_wpn_size];

// The old weapon record.
constexpr int ow_kind = 0;       // two ints
constexpr int ow_later = 12;     // three floats, moved to later fields
constexpr int ow_val_a = 24;     // eight floats
constexpr int ow_val_b = 56;     // three floats
constexpr int ow_val_i = 68;     // int
constexpr int ow_later_4 = 72;   // float, moved to a later field
constexpr int ow_val_c = 76;     // 37 floats
constexpr int ow_names = 224;    // four texts of 40
constexpr int ow_val_d = 384;    // twelve floats
constexpr int ow_val_f = 9556;   // float
constexpr int ow_shape_x = 9560; // float[20][18], as y and z
constexpr int ow_shape_y = 11000;
constexpr int ow_shape_z = 12440;
constexpr int ow_name_len = 40;
// The words of the texts put back in order: all but the last word of the
// fourth text, which older files hold reversed.
constexpr int ow_text_words = 39;

constexpr int wpn_mesh_a = 12, wpn_mesh_b = 18;
// The texture rectangle the older format lacks: the one set_base_st writes.
static const veh_st_rect wpn_st = {
    {0.0f, 0.0f}, {0.5f, 0.0f}, {0.5078125f, 0.5078125f}, {1.0f, 0.5f}};

static std::int32_t ow_int(int off)
{
    std::int32_t v;
    memcpy(&v, old_wpn + off, sizeof v);
    return v;
}

static float ow_flt(int off)
{
    float v;
    memcpy(&v, old_wpn + off, sizeof v);
    return v;
}

static void ow_flts(float* dst, int off, int n)
{
    for (int k = 0; k < n; k++)
        dst[k] = ow_flt(off + 4 * k);
}

static void reverse_words(unsigned char* p, int words)
{
    for (int i = 0; i < words; i++, p += 4) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

static void wpn_OBO_texts()
{
    reverse_words(old_wpn + ow_names, ow_text_words);
}

void wpn_OBO_to_LBO()
{
    reverse_words(old_wpn, old_wpn_size / 4);
    wpn_OBO_texts();
}

bool OLD_IO_wpn(xmap_class* file, int target, int weapon)
{
    const bool target_ok = target >= 0 && target < (int)veh.size();
    if (!target_ok || weapon < 0 || weapon >= (int)veh[target].wpn.size() ||
        file->end() - file->cursor() < old_wpn_size) {
        MACIBM_alert(0, "Invalid OLD_IO_wpn read!", "", "", "", ALERT_warning);
        return false;
    }
    // The read reverses the words of a file of the other byte order.
    file->read_n_rev(old_wpn, old_wpn_size);
    if (file->swapped()) wpn_OBO_texts();
    // What follows the record is passed over: the cursor ends at the end.
    unsigned char rest[4096];
    while (!file->at_end())
        file->read_n_rev(rest, std::min<long>((long)sizeof rest, file->end() - file->cursor()));
    wpn_001_to_800(target, weapon);
    return true;
}

void wpn_001_to_800(int target, int weapon)
{
    wpn_class& w = veh[target].wpn[weapon];
    w.kind_a = ow_int(ow_kind);
    w.kind_b = ow_int(ow_kind + 4);
    ow_flts(w.val_a, ow_val_a, 8);
    w.val_i = ow_int(ow_val_i);
    ow_flts(w.val_b, ow_val_b, 3);
    ow_flts(w.val_c, ow_val_c, 37);
    for (int n = 0; n < wpn_name_count; n++) {
        const char* p = (const char*)old_wpn + ow_names + n * ow_name_len;
        const std::string t(p, strnlen(p, ow_name_len));
        veh_copy_text(w.name[n], t.c_str(), veh_name_size);
    }
    ow_flts(w.val_d, ow_val_d, 12);
    ow_flts(w.val_e, ow_later, 3);
    w.val_e[3] = ow_flt(ow_later_4);
    w.st = wpn_st;
    w.val_f = ow_flt(ow_val_f);
    w.mesh_n_a = wpn_mesh_a;
    w.mesh_n_b = wpn_mesh_b;
    for (int s = 0; s < veh_grid_sta; s++)
        for (int p = 0; p < veh_grid_pts; p++) {
            const int k = 4 * (s * veh_grid_pts + p);
            w.shape.grid[s][p][0] = ow_flt(ow_shape_x + k);
            w.shape.grid[s][p][1] = ow_flt(ow_shape_y + k);
            w.shape.grid[s][p][2] = ow_flt(ow_shape_z + k);
        }
}

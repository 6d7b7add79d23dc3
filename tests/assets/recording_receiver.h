// Receivers that keep a copy of every call, for checking what a builder
// emits: geometry (RecordingReceiver) and placements (RecordingPlacer).
#pragma once

#include "assets/receivers.h"

#include <vector>

struct RecordedPatch {
    int type = 0;
    int count = 0;
    std::vector<float> xyz, normals, rgba, st, st2; // empty when passed null
    // Tells a null array from one that was passed with nothing to copy, as both leave the vector
    // empty.
    bool has_xyz = false, has_normals = false, has_rgba = false, has_st = false, has_st2 = false;
    int surface = 0;
    float lod_near = 0, lod_far = 0;

    // The accessors don't check the index: i must be below count, and the array must have been
    // passed in a call of type 0 to 7.
    float x(int i) const { return xyz[i * 3]; }
    float y(int i) const { return xyz[i * 3 + 1]; }
    float z(int i) const { return xyz[i * 3 + 2]; }
    float s(int i) const { return st[i * 2]; }
    float t(int i) const { return st[i * 2 + 1]; }
};

class RecordingReceiver : public REN_extrude_patch
{
  public:
    std::vector<RecordedPatch> calls;

    void extrude_patch(int type, int count, float* xyz, float* normals, float* rgba, float* st,
                       float* st2, int surface, float lod_near, float lod_far) override
    {
        RecordedPatch p;
        p.type = type;
        p.count = count;
        // For a type above 7 no array element is read; the has flags still show which pointers
        // were given.
        int n = type <= 7 ? count : 0;
        copy(xyz, 3 * n, p.xyz, p.has_xyz);
        copy(normals, 3 * n, p.normals, p.has_normals);
        copy(rgba, 4 * n, p.rgba, p.has_rgba);
        copy(st, 2 * n, p.st, p.has_st);
        copy(st2, 2 * n, p.st2, p.has_st2);
        p.surface = surface;
        p.lod_near = lod_near;
        p.lod_far = lod_far;
        calls.push_back(p);
    }

    // The geometry calls (types 0 to 7) alone.
    std::vector<RecordedPatch> primitives() const
    {
        std::vector<RecordedPatch> out;
        for (const RecordedPatch& p : calls)
            if (p.type <= 7) out.push_back(p);
        return out;
    }

  private:
    static void copy(const float* src, int n, std::vector<float>& dst, bool& has)
    {
        has = src != nullptr;
        // The values are copied, so a recorded call stays as it was when the caller reuses or
        // frees its buffer.
        if (src) dst.assign(src, src + n);
    }
};

// One extrude_obj call.
struct Placed {
    float x, y, z, heading;
    bool on_ground;
    float tag;
    // Kept as the pointer given, for comparing; the recorder neither copies nor frees the object.
    obj_mod_struct* obj;
};

class RecordingPlacer : public REN_extrude_object
{
  public:
    std::vector<Placed> placed;
    float extrude_obj(float x, float y, float z, float heading, bool on_ground, float tag,
                      obj_mod_struct* obj) override
    {
        placed.push_back({x, y, z, heading, on_ground, tag, obj});
        // The answer is 0 for each placement, so a test can't learn anything from it.
        return 0;
    }
    // Placements by longitude and latitude are ignored and don't show up in placed.
    void extrude_obj_lonlat(double, double, float, float, obj_mod_struct*, float*) override {}
};

// Decoders of planar numeric tables (the table layout is in dsf_atoms.h).
//
// Built with -ffp-contract=off: the to-double scaling is one explicit fused
// multiply-add and the compiler must fuse nothing else, so that decoded
// values are the same on every build.
#include "scenery/dsf_atoms.h"

#include <cmath>
#include <cstddef>
#include <memory>

// Decodes planes planes of points values of element type T from the table
// begin..end, handing each value to put(plane, point, value). Returns the
// number of planes decoded (see XAtomPlanerNumericTable); whole, when given,
// says whether every value of every plane was handed over.
template <typename T, typename Put>
static int dsf_decode(const unsigned char* begin, const unsigned char* end, int planes, int points,
                      Put put, bool* whole = nullptr)
{
    if (whole) *whole = false;
    if (planes <= 0) return planes;
    bool every_value = true;
    const int size = DSF_Elem<T>::size;
    if (end - begin < dsf_atom_header + dsf_table_header) return 0;
    const unsigned char* cursor = begin + dsf_atom_header + dsf_table_header;
    for (int k = 0; k < planes; ++k) {
        if (cursor >= end) return k;
        const int encoding = *cursor++;
        if (points <= 0) continue;
        if (encoding > 3) {
            every_value = false; // this plane's values stay as they were
            continue;
        }
        const bool diff = encoding & 1;
        T sum = T();
        if (encoding < 2) {
            if ((size_t)(end - cursor) / size < (size_t)points) return k;
            for (int p = 0; p < points; ++p, cursor += size) {
                T v = DSF_Elem<T>::load(cursor);
                if (diff) v = sum = DSF_Elem<T>::add(sum, v);
                put(k, p, v);
            }
        } else {
            RLEDecoder<T> rle(cursor, end);
            for (int p = 0; p < points; ++p) {
                T v = rle.Fetch();
                if (rle.bad) return k;
                if (diff) v = sum = DSF_Elem<T>::add(sum, v);
                put(k, p, v);
            }
            cursor = rle.cursor;
        }
    }
    if (whole) *whole = every_value;
    return planes;
}

static const unsigned char* dsf_ubytes(const char* p)
{
    return (const unsigned char*)p;
}

// [SECTION] The scaled decoders
//
// These decode a pool in two steps: each plane's elements, run-length code and
// differences undone, into a plane-major array of elements, then all planes
// at once into the interleaved doubles, point by point, so that the doubles
// are written once and in order. They give the same values, the same planes
// decoded and the same partial writes as dsf_decode with a scaling put.

// Decodes one plane of points elements at cursor (its encoding byte already
// read) into out, and moves cursor past it. Returns the elements decoded:
// points, or fewer where the plane's data would pass end.
template <typename T>
static int dsf_decode_plane(const unsigned char*& cursor, const unsigned char* end, int encoding,
                            int points, T* out)
{
    const int size = DSF_Elem<T>::size;
    const bool diff = encoding & 1;
    T sum = T();
    if (encoding < 2) {
        if ((size_t)(end - cursor) / size < (size_t)points) return 0;
        for (int p = 0; p < points; ++p, cursor += size) {
            T v = DSF_Elem<T>::load(cursor);
            out[p] = diff ? (sum = DSF_Elem<T>::add(sum, v)) : v;
        }
        return points;
    }
    // Blocks as RLEDecoder reads them: a count of 0 lasts to the plane's
    // end, and a run the plane ends inside keeps its element unread.
    const unsigned char* c = cursor;
    int p = 0;
    while (p < points) {
        if (c >= end) break;
        const unsigned char b = *c++;
        const int count = b & 0x7F;
        const int left = points - p;
        const int take = count == 0 || count > left ? left : count;
        if (b & 0x80) {
            if (end - c < size) break;
            const T v = DSF_Elem<T>::load(c);
            if (diff)
                for (int i = 0; i < take; ++i)
                    out[p++] = sum = DSF_Elem<T>::add(sum, v);
            else
                for (int i = 0; i < take; ++i)
                    out[p++] = v;
            if (take == count) c += size;
        } else {
            const size_t room = (size_t)(end - c) / size;
            const int n = room < (size_t)take ? (int)room : take;
            for (int i = 0; i < n; ++i, c += size) {
                T v = DSF_Elem<T>::load(c);
                out[p++] = diff ? (sum = DSF_Elem<T>::add(sum, v)) : v;
            }
            if (n < take) break;
        }
    }
    cursor = c;
    return p;
}

// The scaling of every plane's decoded elements into the interleaved doubles:
// valid[k] elements of plane k (all points, or fewer: the points after them
// keep their values). Compiled twice, with and without the processor's
// fused multiply-add instruction; both give the one correctly rounded result.
#define DSF_SCALE_BODY                                                                             \
    bool all = true;                                                                               \
    for (int k = 0; k < planes; ++k)                                                               \
        all = all && valid[k] == points;                                                           \
    if (all) {                                                                                     \
        double* d = destination;                                                                   \
        for (int p = 0; p < points; ++p)                                                           \
            for (int k = 0; k < planes; ++k, ++d) {                                                \
                const double x = (double)elements[(size_t)k * points + p];                         \
                *d = scale[k] == 0.0 ? x : __builtin_fma(multiplier, scale[k] * x, offset[k]);     \
            }                                                                                      \
        return;                                                                                    \
    }                                                                                              \
    for (int k = 0; k < planes; ++k)                                                               \
        for (int p = 0; p < valid[k]; ++p) {                                                       \
            const double x = (double)elements[(size_t)k * points + p];                             \
            destination[(size_t)p * planes + k] =                                                  \
                scale[k] == 0.0 ? x : __builtin_fma(multiplier, scale[k] * x, offset[k]);          \
        }

template <typename T>
__attribute__((target("fma"))) static void
dsf_scale_fused(const T* elements, const int* valid, int planes, int points, double* destination,
                const double* scale, double multiplier, const double* offset)
{
    DSF_SCALE_BODY
}

template <typename T>
static void dsf_scale_plain(const T* elements, const int* valid, int planes, int points,
                            double* destination, const double* scale, double multiplier,
                            const double* offset)
{
    DSF_SCALE_BODY
}
#undef DSF_SCALE_BODY

template <typename T>
static int dsf_decode_scaled(const XAtomPlanerNumericTable& t, int planes, int points,
                             double* destination, const double* scale, double multiplier,
                             const double* offset, bool* whole)
{
    if (whole) *whole = false;
    if (planes <= 0) return planes;
    const unsigned char* begin = dsf_ubytes(t.begin);
    const unsigned char* end = dsf_ubytes(t.end);
    if (end - begin < dsf_atom_header + dsf_table_header) return 0;
    const unsigned char* cursor = begin + dsf_atom_header + dsf_table_header;
    const size_t n = points > 0 ? (size_t)points : 0;
    std::unique_ptr<T[]> elements(new T[(size_t)planes * n]);
    std::unique_ptr<int[]> valid(new int[(size_t)planes]());
    bool every_value = true;
    int decoded = planes;
    for (int k = 0; k < planes; ++k) {
        if (cursor >= end) {
            decoded = k;
            break;
        }
        const int encoding = *cursor++;
        if (points <= 0) continue;
        if (encoding > 3) {
            every_value = false; // this plane's values stay as they were
            continue;
        }
        valid[k] = dsf_decode_plane<T>(cursor, end, encoding, points, elements.get() + k * n);
        if (valid[k] < points) {
            decoded = k;
            break;
        }
    }
    if (points > 0) {
        static const bool fused = __builtin_cpu_supports("fma");
        if (fused)
            dsf_scale_fused<T>(elements.get(), valid.get(), planes, points, destination, scale,
                               multiplier, offset);
        else
            dsf_scale_plain<T>(elements.get(), valid.get(), planes, points, destination, scale,
                               multiplier, offset);
    }
    if (whole) *whole = decoded == planes && every_value;
    return decoded;
}

template <typename T, typename Out>
static int dsf_decode_typed(const XAtomPlanerNumericTable& t, int planes, int points,
                            int interleaved, Out* destination)
{
    return dsf_decode<T>(
        dsf_ubytes(t.begin), dsf_ubytes(t.end), planes, points, [&](int k, int p, T v) {
            size_t i = interleaved ? (size_t)p * planes + k : (size_t)k * points + p;
            destination[i] = (Out)v;
        });
}

int XAtomPlanerNumericTable::DecompressShortToDoubleInterleaved(
    int planes, int points, double* destination, const double* scale, double multiplier,
    const double* offset, bool* whole) const
{
    return dsf_decode_scaled<uint16_t>(*this, planes, points, destination, scale, multiplier,
                                       offset, whole);
}

int XAtomPlanerNumericTable::DecompressIntToDoubleInterleaved(
    int planes, int points, double* destination, const double* scale, double multiplier,
    const double* offset, bool* whole) const
{
    return dsf_decode_scaled<uint32_t>(*this, planes, points, destination, scale, multiplier,
                                       offset, whole);
}

int XAtomPlanerNumericTable::DecompressShort(int planes, int points, int interleaved,
                                             short* destination) const
{
    return dsf_decode_typed<int16_t>(*this, planes, points, interleaved, destination);
}

int XAtomPlanerNumericTable::DecompressInt(int planes, int points, int interleaved,
                                           int* destination) const
{
    return dsf_decode_typed<int32_t>(*this, planes, points, interleaved, destination);
}

int XAtomPlanerNumericTable::DecompressFloat(int planes, int points, int interleaved,
                                             float* destination) const
{
    return dsf_decode_typed<float>(*this, planes, points, interleaved, destination);
}

int XAtomPlanerNumericTable::DecompressDouble(int planes, int points, int interleaved,
                                              double* destination) const
{
    return dsf_decode_typed<double>(*this, planes, points, interleaved, destination);
}

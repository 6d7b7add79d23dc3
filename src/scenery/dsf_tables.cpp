// Decoders of planar numeric tables (the table layout is in dsf_atoms.h).
//
// Built with -ffp-contract=off: the to-double scaling is one explicit fused
// multiply-add and the compiler must fuse nothing else, so that decoded
// values are the same on every build.
#include "scenery/dsf_atoms.h"

#include <cmath>
#include <cstddef>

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

template <typename T>
static int dsf_decode_scaled(const XAtomPlanerNumericTable& t, int planes, int points,
                             double* destination, const double* scale, double multiplier,
                             const double* offset, bool* whole)
{
    return dsf_decode<T>(
        dsf_ubytes(t.begin), dsf_ubytes(t.end), planes, points,
        [&](int k, int p, T v) {
            double x = (double)v;
            double& d = destination[(size_t)p * planes + k];
            if (scale[k] == 0.0)
                d = x;
            else
                d = std::fma(multiplier, scale[k] * x, offset[k]);
        },
        whole);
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

// The DSF container: a tile file is a tree of atoms, typed length-prefixed
// blocks that nest, read in place from a file image held in memory.
//
// File frame: the 8-byte cookie "QVRAEDSF", a signed 32-bit version (1), the
// top-level atoms back to back, and a 16-byte trailer that nobody checks.
// Atom: a 32-bit identifier, a 32-bit length of the whole atom (its 8 header
// bytes included), then the contents. Every number is little-endian. An
// identifier is the big-endian reading of its four letters, so stored
// little-endian the file holds the letters reversed (HEAD is D A E H).
//
// Every type here is two byte pointers into the caller's image and owns
// nothing; the image must outlive every value made from it. No read ever
// leaves the span it was given: an atom shorter than its own header or
// reaching past its container ends the walk, and a string table ends at its
// last string whose NUL lies inside the atom.
#pragma once

#include <cstdint>
#include <cstring>

// [SECTION] Identifiers

enum {
    dsf_id_HEAD = 0x48454144, // header: nested atoms, among them PROP
    dsf_id_PROP = 0x50524f50, // string table: property names and values, alternating
    dsf_id_DEFN = 0x4445464e, // definitions: nested TERT, OBJT, POLY, NETW
    dsf_id_TERT = 0x54455254, // string table: terrain definition names
    dsf_id_OBJT = 0x4f424a54, // string table: object definition names
    dsf_id_POLY = 0x504f4c59, // string table: polygon definition names
    dsf_id_NETW = 0x4e455457, // string table: network definition names
    dsf_id_GEOD = 0x47454f44, // geodata: nested POOL, SCAL, PO32, SC32
    dsf_id_POOL = 0x504f4f4c, // planar numeric table of 16-bit values
    dsf_id_SCAL = 0x5343414c, // scale and offset float pairs of the POOL of the same rank
    dsf_id_PO32 = 0x504f3332, // planar numeric table of 32-bit values
    dsf_id_SC32 = 0x53433332, // scale and offset float pairs of the PO32 of the same rank
    dsf_id_CMDS = 0x434d4453, // the command stream
};

const int dsf_atom_header = 8;  // identifier and length
const int dsf_table_header = 5; // point count (32-bit) and plane count (8-bit)

// [SECTION] Byte order

// Reads a little-endian value whatever the host's order.
inline uint16_t DSF_GetU16(const unsigned char* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}
inline uint32_t DSF_GetU32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline uint64_t DSF_GetU64(const unsigned char* p)
{
    return (uint64_t)DSF_GetU32(p) | ((uint64_t)DSF_GetU32(p + 4) << 32);
}

// Stores a value little-endian whatever the host's order.
inline void DSF_PutU16(unsigned char* p, uint16_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
inline void DSF_PutU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(v >> (8 * i));
}
inline void DSF_PutU64(unsigned char* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = (unsigned char)(v >> (8 * i));
}

// One element of a planar numeric table, by type: its stored size, how it is
// loaded from and stored to little-endian bytes (floating values as the bits
// of their IEEE 754 form), and the sum and difference used by differencing
// (integers wrap modulo 2^16 or 2^32, floating values in their own precision).
template <typename T, typename Bits> struct DSF_ElemBits {
    static const int size = sizeof(Bits);
    static T load(const unsigned char* p)
    {
        Bits b = 0;
        for (int i = 0; i < size; ++i)
            b |= (Bits)((Bits)p[i] << (8 * i));
        T v;
        memcpy(&v, &b, size);
        return v;
    }
    static void store(unsigned char* p, T v)
    {
        Bits b;
        memcpy(&b, &v, size);
        for (int i = 0; i < size; ++i)
            p[i] = (unsigned char)(b >> (8 * i));
    }
};
template <typename T, typename Bits> struct DSF_IntElem : DSF_ElemBits<T, Bits> {
    static T add(T a, T b) { return (T)(Bits)((Bits)a + (Bits)b); }
    static T sub(T a, T b) { return (T)(Bits)((Bits)a - (Bits)b); }
};
template <typename T, typename Bits> struct DSF_FloatElem : DSF_ElemBits<T, Bits> {
    static T add(T a, T b) { return a + b; }
    static T sub(T a, T b) { return a - b; }
};

template <typename T> struct DSF_Elem;
template <> struct DSF_Elem<uint16_t> : DSF_IntElem<uint16_t, uint16_t> {
};
template <> struct DSF_Elem<int16_t> : DSF_IntElem<int16_t, uint16_t> {
};
template <> struct DSF_Elem<uint32_t> : DSF_IntElem<uint32_t, uint32_t> {
};
template <> struct DSF_Elem<int32_t> : DSF_IntElem<int32_t, uint32_t> {
};
template <> struct DSF_Elem<float> : DSF_FloatElem<float, uint32_t> {
};
template <> struct DSF_Elem<double> : DSF_FloatElem<double, uint64_t> {
};

// The value with its bytes in reverse order (floating values: their IEEE 754
// bit pattern reversed).
short SwapValueTyped(short v);
unsigned short SwapValueTyped(unsigned short v);
int SwapValueTyped(int v);
unsigned int SwapValueTyped(unsigned int v);
float SwapValueTyped(float v);
double SwapValueTyped(double v);

// [SECTION] Atoms

struct XSpan {
    XSpan() : begin(nullptr), end(nullptr) {}
    XSpan(const char* b, const char* e) : begin(b), end(e) {}
    const char* begin;
    const char* end;
};

struct XAtom : XSpan {
    // Contents: {begin + 8, end}.
    void GetContents(XSpan& out) const;
    // Identifier and length fields; 0 for an empty atom (null begin).
    unsigned long GetID() const;
    int GetContentLength() const;
    int GetContentLengthWithHeader() const;
    // 1 and the atom after this one inside container, or 0 when the walk
    // ends there: at the container's end, at an atom whose header does not
    // fit, whose length is below 8 or which reaches past the container.
    // next is set to {start, start + 8} for an atom shorter than its header
    // and left untouched otherwise.
    int GetNext(const XSpan& container, XAtom& next) const;
};

struct XAtomContainer : XSpan {
    XAtomContainer() {}
    XAtomContainer(const char* b, const char* e) : XSpan(b, e) {}
    explicit XAtomContainer(const XSpan& s) : XSpan(s) {}
    // The walk starts at begin; a first atom that is not well formed (as
    // for GetNext) is no atom at all.
    int GetFirst(XAtom& first) const;
    int CountAtoms() const;
    int CountAtomsOfID(unsigned long id) const;
    // 1 and the atom of rank n (from 0) of the walk, or among those with
    // that identifier; 0 when there is none, out holding the last atom that
    // the walk reached.
    int GetNthAtom(int n, XAtom& out) const;
    int GetNthAtomOfID(unsigned long id, int n, XAtom& out) const;
};

struct XAtomStringTable : XAtom {
    // Strings of the contents, NUL-terminated and back to back. A string
    // whose NUL is not inside the atom is not part of the table.
    const char* GetFirstString() const;
    const char* GetNextString(const char* s) const;
    const char* GetNthString(int n) const;
};

// A table of point count values in each of plane count planes, stored plane
// by plane behind the counts; each plane is one encoding byte and its data:
//   0 raw: point count elements
//   1 differenced: point count differences, summed from 0
//   2 run-length: blocks giving point count values
//   3 run-length of differences: blocks giving point count differences
// A block byte with bit 7 set is a run: one element standing for (byte & 0x7F)
// equal values; with bit 7 clear it is a literal block of (byte & 0x7F)
// elements. Any other encoding leaves its plane undecoded.
struct XAtomPlanerNumericTable : XAtom {
    // The counts of the contents; 0 when the contents are too short for them.
    unsigned int GetArraySize() const;
    int GetPlaneCount() const;

    // The decoders read the planes from offset 13 with the caller's plane and
    // point counts, and write the value of point p in plane k to
    // p * planes + k (interleaved) or k * points + p (plane-major). They
    // return the number of planes decoded; a plane whose data would pass the
    // atom's end stops the decode there (its values may be partly written)
    // and is not counted. Planes of an unknown encoding count but keep their
    // destination values. A plane count of 0 or below is returned unchanged.
    //
    // The to-double decoders read unsigned elements (0 to 65535, 0 to
    // 4294967295) and write multiplier * (scale[k] * x) + offset[k] as one
    // fused multiply-add, or x itself when scale[k] is +0.0 or -0.0. whole,
    // when given, is set to whether every destination value was written (no
    // plane stopped short or kept its values), so that a caller may hand in
    // memory it has not cleared.
    int DecompressShortToDoubleInterleaved(int planes, int points, double* destination,
                                           const double* scale, double multiplier,
                                           const double* offset, bool* whole = nullptr) const;
    int DecompressIntToDoubleInterleaved(int planes, int points, double* destination,
                                         const double* scale, double multiplier,
                                         const double* offset, bool* whole = nullptr) const;
    int DecompressShort(int planes, int points, int interleaved, short* destination) const;
    int DecompressInt(int planes, int points, int interleaved, int* destination) const;
    int DecompressFloat(int planes, int points, int interleaved, float* destination) const;
    int DecompressDouble(int planes, int points, int interleaved, double* destination) const;
};

// Reads the values of one run-length plane, one Fetch per value. Fetch never
// reads at or past end: a block byte or element that would lies outside the
// plane sets bad and gives 0, and the cursor does not move.
template <typename T> struct RLEDecoder {
    RLEDecoder(const unsigned char* c, const unsigned char* e) : cursor(c), end(e) {}

    T Fetch()
    {
        if (!run && !literal) {
            if (cursor >= end) return fail();
            unsigned char b = *cursor++;
            if (b & 0x80)
                run = 1;
            else
                literal = 1;
            count = b & 0x7F;
        }
        if (end - cursor < DSF_Elem<T>::size) return fail();
        T v = DSF_Elem<T>::load(cursor);
        // A count of 0 never reaches 1: the block lasts to the plane's end.
        if (run) {
            if (count == 1) {
                cursor += DSF_Elem<T>::size;
                run = 0;
            } else {
                --count;
            }
        } else {
            cursor += DSF_Elem<T>::size;
            if (count == 1)
                literal = 0;
            else
                --count;
        }
        return v;
    }

    T fail()
    {
        bad = 1;
        return T();
    }

    const unsigned char* cursor; // the next unread byte of the plane
    const unsigned char* end;    // the end of the table's atom
    int run = 0;                 // inside a run block
    int literal = 0;             // inside a literal block
    int count = 0;               // values still to come in the block, the next one included
    int bad = 0;                 // a read would have passed end
};

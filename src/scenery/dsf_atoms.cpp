/*
 * Steps through the atoms of an in-memory DSF image, and reads string tables and the counts of
 * numeric tables, without copying any of it. The walks begin with GetFirst and go on with GetNext,
 * both of which leave the bounds checks to dsf_atom_at; counting and lookup by rank are loops over
 * that pair. The byte-swapping functions stand apart: the atom code reads its numbers through
 * DSF_GetU32.
 */
#include "scenery/dsf_atoms.h"

#include <cstddef>

// [SECTION] Byte order

template <typename T> static T dsf_swap(T v)
{
    // Works on a byte copy, so a float's bits are reversed without any arithmetic on them:
    // 0x12345678 becomes 0x78563412.
    unsigned char b[sizeof(T)];
    memcpy(b, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) {
        unsigned char t = b[i];
        b[i] = b[sizeof(T) - 1 - i];
        b[sizeof(T) - 1 - i] = t;
    }
    memcpy(&v, b, sizeof(T));
    return v;
}

short SwapValueTyped(short v)
{
    return dsf_swap(v);
}
unsigned short SwapValueTyped(unsigned short v)
{
    return dsf_swap(v);
}
int SwapValueTyped(int v)
{
    return dsf_swap(v);
}
unsigned int SwapValueTyped(unsigned int v)
{
    return dsf_swap(v);
}
float SwapValueTyped(float v)
{
    return dsf_swap(v);
}
double SwapValueTyped(double v)
{
    return dsf_swap(v);
}

// [SECTION] Atoms

static const unsigned char* dsf_bytes(const char* p)
{
    return (const unsigned char*)p;
}

// Needs a non-null atom of at least 8 bytes, since nothing is checked here.
void XAtom::GetContents(XSpan& out) const
{
    out.begin = begin + dsf_atom_header;
    out.end = end;
}

unsigned long XAtom::GetID() const
{
    return begin ? DSF_GetU32(dsf_bytes(begin)) : 0;
}

// Negative when the stored length is below 8; a stored 20 gives 12.
int XAtom::GetContentLength() const
{
    return begin ? GetContentLengthWithHeader() - dsf_atom_header : 0;
}

// Reads the stored field, which differs from end - begin for the {start, start + 8} atom of a
// failed step.
int XAtom::GetContentLengthWithHeader() const
{
    return begin ? (int)DSF_GetU32(dsf_bytes(begin) + 4) : 0;
}

// Makes the atom at start, if it is well formed inside a container ending at
// end: its header fits, its length is at least the header and it does not
// reach past end. An atom shorter than its header still gets {start,
// start + 8} (inside the container) in out.
static int dsf_atom_at(const char* start, const char* end, XAtom& out)
{
    // Must come before the length is read, as that field lies at bytes 4 to 7.
    if (start >= end || end - start < dsf_atom_header) return 0;
    uint32_t len = DSF_GetU32(dsf_bytes(start) + 4);
    if (len < (uint32_t)dsf_atom_header) {
        out.begin = start;
        out.end = start + dsf_atom_header;
        return 0;
    }
    // Compared with the bytes left before any pointer is formed, so a huge length can't carry
    // start + len past the container.
    if (len > (size_t)(end - start)) return 0;
    out.begin = start;
    out.end = start + len;
    return 1;
}

int XAtom::GetNext(const XSpan& container, XAtom& next) const
{
    // next may be this very atom, as in the walks below: end is passed by value before next is
    // written.
    return dsf_atom_at(end, container.end, next);
}

int XAtomContainer::GetFirst(XAtom& first) const
{
    if (begin == end) return 0;
    // Works on a copy because dsf_atom_at writes to its result even for a too short atom, and
    // first must then stay unchanged.
    XAtom a = first;
    if (!dsf_atom_at(begin, end, a)) return 0;
    first = a;
    return 1;
}

int XAtomContainer::CountAtoms() const
{
    XAtom a;
    int n = 0;
    // Ends on any input, since each step advances by at least 8 bytes.
    for (int ok = GetFirst(a); ok; ok = a.GetNext(*this, a))
        ++n;
    return n;
}

int XAtomContainer::CountAtomsOfID(unsigned long id) const
{
    XAtom a;
    int n = 0;
    for (int ok = GetFirst(a); ok; ok = a.GetNext(*this, a))
        if (a.GetID() == id) ++n;
    return n;
}

int XAtomContainer::GetNthAtom(int n, XAtom& out) const
{
    for (int ok = GetFirst(out); ok; ok = out.GetNext(*this, out))
        if (n-- == 0) return 1;
    return 0;
}

int XAtomContainer::GetNthAtomOfID(unsigned long id, int n, XAtom& out) const
{
    // The identifier is tested first, so n counts down on matching atoms only.
    for (int ok = GetFirst(out); ok; ok = out.GetNext(*this, out))
        if (out.GetID() == id && n-- == 0) return 1;
    return 0;
}

// [SECTION] String tables

const char* XAtomStringTable::GetFirstString() const
{
    if (!begin) return nullptr;
    const char* s = begin + dsf_atom_header;
    // The s >= end test keeps the size given to memchr from wrapping round.
    if (s >= end || !memchr(s, 0, (size_t)(end - s))) return nullptr;
    return s;
}

const char* XAtomStringTable::GetNextString(const char* s) const
{
    if (!s || s < begin + dsf_atom_header || s >= end) return nullptr;
    const char* nul = (const char*)memchr(s, 0, (size_t)(end - s));
    if (!nul) return nullptr;
    const char* next = nul + 1;
    if (next >= end || !memchr(next, 0, (size_t)(end - next))) return nullptr;
    return next;
}

const char* XAtomStringTable::GetNthString(int n) const
{
    const char* s = GetFirstString();
    // An n of 0 or below gives the first string.
    while (s && n-- > 0)
        s = GetNextString(s);
    return s;
}

// [SECTION] Planar numeric tables: counts

unsigned int XAtomPlanerNumericTable::GetArraySize() const
{
    // Needs 8 + 5 = 13 bytes: the point count is at offset 8, the plane count at 12.
    if (!begin || end - begin < dsf_atom_header + dsf_table_header) return 0;
    return DSF_GetU32(dsf_bytes(begin) + dsf_atom_header);
}

int XAtomPlanerNumericTable::GetPlaneCount() const
{
    if (!begin || end - begin < dsf_atom_header + dsf_table_header) return 0;
    return dsf_bytes(begin)[dsf_atom_header + 4];
}

// Built with -ffp-contract=off, like the decoders: floating differences are
// plain IEEE 754 subtractions.
#include "scenery/dsf_write.h"

#include "foundation/filesys.h"
#include "scenery/dsf_atoms.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

// [SECTION] Single values

template <typename T> static void dsf_write_elem(FILE* f, T v)
{
    // Eight bytes hold the widest element written here, a double; store fills the front of the
    // buffer and only the element's own size goes to the stream.
    unsigned char b[8];
    DSF_Elem<T>::store(b, v);
    fwrite(b, 1, DSF_Elem<T>::size, f);
}

void WriteUInt8(FILE* f, uint8_t v)
{
    fwrite(&v, 1, 1, f);
}

void WriteSInt8(FILE* f, char v)
{
    fwrite(&v, 1, 1, f);
}

void WriteUInt16(FILE* f, uint16_t v)
{
    // The parameter's type alone picks the DSF_Elem that lays out the bytes, so changing a
    // signature here changes the file format.
    dsf_write_elem(f, v);
}

void WriteSInt16(FILE* f, int16_t v)
{
    dsf_write_elem(f, v);
}

void WriteUInt32(FILE* f, uint32_t v)
{
    dsf_write_elem(f, v);
}

void WriteSInt32(FILE* f, int32_t v)
{
    dsf_write_elem(f, v);
}

void WriteFloat32(FILE* f, float v)
{
    dsf_write_elem(f, v);
}

void WriteFloat64(FILE* f, double v)
{
    dsf_write_elem(f, v);
}

// [SECTION] Atoms

static void dsf_write_header(FILE* f, int32_t id, uint32_t len)
{
    unsigned char b[8];
    DSF_PutU32(b, (uint32_t)id);
    DSF_PutU32(b + 4, len);
    fwrite(b, 1, 8, f);
}

// The position is taken before the header goes out, so start_ marks the atom's first byte and the
// final length counts the header too: a body of 5 bytes gives a length of 13.
StAtomWriter::StAtomWriter(FILE* f, int id) : file_(f), start_(ftell(f)), id_(id)
{
    dsf_write_header(file_, id_, dsf_atom_header);
}

StAtomWriter::~StAtomWriter()
{
    long end = ftell(file_);
    fseek(file_, start_, SEEK_SET);
    // A nested writer has to end before its enclosing one, so that the outer length is measured
    // after the inner atom is complete and the position is back at the end.
    dsf_write_header(file_, id_, (uint32_t)(end - start_));
    fseek(file_, end, SEEK_SET);
}

// [SECTION] Run-length encoder

template <typename T> static bool dsf_same(const T& a, const T& b)
{
    // Comparing with == would let a run of 0.0 swallow a -0.0 and lose its sign.
    return memcmp(&a, &b, sizeof(T)) == 0;
}

template <typename T> void RLEEncoder<T>::write_run()
{
    // The high bit marks a run and the low seven bits hold its count: 5 repeats give 0x85, and 127
    // gives 0xFF, the largest that fits.
    WriteUInt8(file_, (uint8_t)(0x80 + run_len_));
    dsf_write_elem(file_, pending_[0]);
}

// n must stay within 1 to 127: the decoder takes a count of 0 as lasting to the plane's end, and
// 128 would set the run bit.
template <typename T> void RLEEncoder<T>::write_literal(size_t n)
{
    WriteUInt8(file_, (uint8_t)n);
    for (size_t i = 0; i < n; ++i)
        dsf_write_elem(file_, pending_[i]);
}

// At most one of run_ and literal_ is set; with neither, pending_ holds nothing or one value whose
// block kind is still open. The values 7 7 7 1 2 2 followed by Flush give a run of three 7s, a
// literal block holding 1, and a run of two 2s.
template <typename T> void RLEEncoder<T>::Accum(T v)
{
    if (run_) {
        if (dsf_same(v, pending_[0]) && run_len_ < 127) {
            ++run_len_;
            return;
        }
        // A full run, or a different value: the run goes out, v waits alone.
        write_run();
        run_ = 0;
        pending_.assign(1, v);
        return;
    }
    if (literal_) {
        if (dsf_same(v, pending_.back())) {
            // Checked before the full block: the repeat starts a run.
            pending_.pop_back();
            // A literal block has at least two values pending, so at least one is left after the
            // pop and the count is never 0. With 127 pending, 126 go out and the last one joins
            // the run.
            write_literal(pending_.size());
            literal_ = 0;
            run_ = 1;
            run_len_ = 2;
            pending_.assign(1, v);
        } else if (pending_.size() == 127) {
            write_literal(127);
            literal_ = 0;
            pending_.assign(1, v);
        } else {
            pending_.push_back(v);
        }
        return;
    }
    if (pending_.empty()) {
        pending_.push_back(v);
    } else if (dsf_same(v, pending_[0])) {
        run_ = 1;
        run_len_ = 2;
    } else {
        pending_.push_back(v);
        literal_ = 1;
    }
}

template <typename T> void RLEEncoder<T>::Flush()
{
    // A single value still waiting goes out as a literal block of one; an encoder that was given
    // nothing writes nothing.
    if (run_)
        write_run();
    else if (!pending_.empty())
        write_literal(pending_.size());
    run_ = literal_ = 0;
    pending_.clear();
}

// The member definitions are in this source file, so other sources can link only against the
// element types instantiated here.
template class RLEEncoder<int16_t>;
template class RLEEncoder<int32_t>;
template class RLEEncoder<float>;
template class RLEEncoder<double>;

// [SECTION] Planar numeric tables

template <typename T>
void WritePlanarNumericAtom(FILE* f, int planes, int points, int encoding, int interleaved,
                            const T* data)
{
    WriteUInt32(f, (uint32_t)points);
    WriteUInt8(f, (uint8_t)planes);
    for (int p = 0; p < planes; ++p) {
        WriteUInt8(f, (uint8_t)encoding);
        // The encoding byte is written even when no values follow, because the decoder reads one
        // for every plane before it looks at the point count.
        if (points <= 0 || encoding < 0 || encoding > 3) continue;
        auto value = [&](int j) {
            // For plane 1 of 3 and point 2, interleaved data is read at 2 * 3 + 1 = 7; with 10
            // points, planar data is read at 1 * 10 + 2 = 12. The casts keep the products from
            // overflowing int.
            return interleaved ? data[(size_t)j * planes + p] : data[(size_t)p * points + j];
        };
        const bool diff = encoding & 1;
        // The encoder and prev start afresh in each plane, as the decoder's block state and
        // running sum do, so no run or difference may cross into the next plane.
        RLEEncoder<T> rle(f);
        T prev = T();
        for (int j = 0; j < points; ++j) {
            T v = value(j);
            T out = diff ? DSF_Elem<T>::sub(v, prev) : v;
            // prev keeps the value itself, not the difference: 10 12 15 goes out as 10 2 3, the
            // first being taken against zero.
            prev = v;
            if (encoding < 2)
                dsf_write_elem(f, out);
            else
                rle.Accum(out);
        }
        // The last block must be out before the next plane's encoding byte is written.
        if (encoding >= 2) rle.Flush();
    }
}

template void WritePlanarNumericAtom<int16_t>(FILE*, int, int, int, int, const int16_t*);
template void WritePlanarNumericAtom<int32_t>(FILE*, int, int, int, int, const int32_t*);
template void WritePlanarNumericAtom<float>(FILE*, int, int, int, int, const float*);
template void WritePlanarNumericAtom<double>(FILE*, int, int, int, int, const double*);

void WritePlanarNumericAtomShort(FILE* f, int planes, int points, int encoding, int interleaved,
                                 const int16_t* data)
{
    WritePlanarNumericAtom(f, planes, points, encoding, interleaved, data);
}

void WritePlanarNumericAtomInt(FILE* f, int planes, int points, int encoding, int interleaved,
                               const int32_t* data)
{
    WritePlanarNumericAtom(f, planes, points, encoding, interleaved, data);
}

void WritePlanarNumericAtomFloat(FILE* f, int planes, int points, int encoding, int interleaved,
                                 const float* data)
{
    WritePlanarNumericAtom(f, planes, points, encoding, interleaved, data);
}

void WritePlanarNumericAtomDouble(FILE* f, int planes, int points, int encoding, int interleaved,
                                  const double* data)
{
    WritePlanarNumericAtom(f, planes, points, encoding, interleaved, data);
}

// [SECTION] Whole files

namespace
{
// Carries the callback and its reference through the single pointer that replace_file hands on.
struct composed_file {
    void (*compose)(FILE* f, void* ref);
    void* ref;
};
} // namespace

// The file's bytes through a stream of its own on the new file, which
// replace_file syncs and closes: true when the stream reports no error.
static bool write_composed(int fd, void* ref)
{
    const composed_file& c = *(const composed_file*)ref;
    const int own = dup(fd);
    FILE* f = own < 0 ? nullptr : fdopen(own, "wb");
    if (!f) {
        // When fdopen fails, no stream owns the duplicate, so it has to be closed here.
        if (own >= 0) close(own);
        return false;
    }
    c.compose(f, c.ref);
    // Flushing first brings out errors of bytes still in the buffer; ferror then catches a write
    // that failed earlier, during compose.
    bool ok = fflush(f) == 0 && !ferror(f);
    // fclose may change errno, so the value is kept and put back; the close's own error replaces
    // it only when everything before had succeeded.
    int err = errno;
    if (fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    errno = err;
    return ok;
}

int DSF_ReplaceFile(const char* path, void (*compose)(FILE* f, void* ref), void* ref)
{
    composed_file c = {compose, ref};
    return replace_file(path, write_composed, &c);
}

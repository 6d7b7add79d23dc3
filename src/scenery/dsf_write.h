// Writing the DSF container: single little-endian values, atoms whose length
// is filled in when they end, and planar numeric tables with their
// run-length code (layouts in scenery/dsf_atoms.h).
//
// The writers report nothing: a caller that composes a file tests the
// stream's error state, as DSF_ReplaceFile does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// [SECTION] Single values, least significant byte first

void WriteUInt8(FILE* f, uint8_t v);
void WriteSInt8(FILE* f, char v);
void WriteUInt16(FILE* f, uint16_t v);
void WriteSInt16(FILE* f, int16_t v);
void WriteUInt32(FILE* f, uint32_t v);
void WriteSInt32(FILE* f, int32_t v);
void WriteFloat32(FILE* f, float v);
void WriteFloat64(FILE* f, double v);

// [SECTION] Atoms

// Writes an atom's header (id and a provisional length of 8) where it is
// made, and the id and the length of everything written since, nested atoms
// included, when it ends; writing then goes on behind the atom. The stream
// must be able to tell and set its position.
class StAtomWriter
{
  public:
    StAtomWriter(FILE* f, int id);
    ~StAtomWriter();
    StAtomWriter(const StAtomWriter&) = delete;
    StAtomWriter& operator=(const StAtomWriter&) = delete;

  private:
    FILE* file_;
    long start_;
    int32_t id_;
};

// [SECTION] Planar numeric tables

// Groups one plane's values into run blocks (0x80 + n, then the value once,
// n 2 to 127) and literal blocks (n, then n values, n 1 to 127): two equal
// neighbours always start a run, and a literal block ends as soon as two
// equal values follow each other. Values are equal when their stored bytes
// are (so 0.0 and -0.0 differ and one NaN pattern repeats). One encoder
// serves one plane: Accum every value, then Flush.
template <typename T> class RLEEncoder
{
  public:
    explicit RLEEncoder(FILE* f) : file_(f) {}
    void Accum(T v);
    void Flush();

  private:
    void write_run();
    void write_literal(size_t n);
    FILE* file_;
    std::vector<T> pending_;
    int run_ = 0;     // the one pending value repeats run_len_ times
    int literal_ = 0; // the pending values go out as a literal block
    int run_len_ = 0;
};

// Writes the body of a planar numeric table (the counts, then per plane the
// encoding byte and its data) with every plane in the one encoding given:
// 0 raw, 1 differenced, 2 run-length, 3 run-length of differences; any other
// encoding gives each plane its byte and no values. data holds planes *
// points values, plane after plane, or point after point when interleaved is
// non-zero. The caller encloses it in an StAtomWriter.
template <typename T>
void WritePlanarNumericAtom(FILE* f, int planes, int points, int encoding, int interleaved,
                            const T* data);

void WritePlanarNumericAtomShort(FILE* f, int planes, int points, int encoding, int interleaved,
                                 const int16_t* data);
void WritePlanarNumericAtomInt(FILE* f, int planes, int points, int encoding, int interleaved,
                               const int32_t* data);
void WritePlanarNumericAtomFloat(FILE* f, int planes, int points, int encoding, int interleaved,
                                 const float* data);
void WritePlanarNumericAtomDouble(FILE* f, int planes, int points, int encoding, int interleaved,
                                  const double* data);

// [SECTION] Whole files

// Writes a file through compose(stream, ref) into a new file beside path,
// as replace_file replaces a file (a link's file, the old permissions), and
// puts it in path's place only when the stream reports no error and the
// close succeeded; otherwise removes it and leaves path as it was. Returns
// 1 when path was replaced, 0 otherwise.
int DSF_ReplaceFile(const char* path, void (*compose)(FILE* f, void* ref), void* ref);

// The DSF command-stream reader: validates a tile's frame and atoms, decodes
// its point pools into scaled doubles and walks its commands once per pass,
// handing properties, definition names, terrain patches, objects, network
// chains and polygons to a table of callbacks.
//
// Every failure prints one line beginning "DSF ERROR: " on standard output
// and returns its code at once; callbacks already fired stay fired, so a
// client may be left inside a patch, primitive, segment or polygon.
#pragma once

enum {
    dsf_ErrOK = 0,
    dsf_ErrCouldNotOpenFile = 1,         // DSFReadFile, for every failure
    dsf_ErrOutOfMemory = 2,              // a pool larger than its atom or the fixed limits allow
    dsf_ErrCouldNotReadFile = 3,         // never produced
    dsf_ErrNoAtoms = 4,                  // shorter than 28 bytes, or no room for atoms
    dsf_ErrBadCookie = 5,                // the first eight bytes are not "QVRAEDSF"
    dsf_ErrBadVersion = 6,               // the version is not 1
    dsf_ErrMissingAtom = 7,              // one of the nine required atoms is missing
    dsf_ErrBadProperties = 8,            // an odd number of property strings
    dsf_ErrMisformattedCommandAtom = 9,  // a command's operands run past the end of CMDS
    dsf_ErrMisformattedScalingAtom = 10, // not whole pairs, or fewer pairs than the pool's planes
    dsf_ErrBadCommand = 11,              // a reserved or undefined opcode
    dsf_ErrUserCancel = 12,              // NextPass or Progress returned 0
    dsf_ErrPoolOutOfRange = 13,          // a pool, point or plane the file does not have
};

// Names of the codes, indexed by code.
extern const char* dsfErrorMessages[];

// Pass bits: what one pass delivers. The command stream is walked and
// checked in every pass whatever its bits.
enum {
    dsf_CmdProps = 1,    // AcceptProperty
    dsf_CmdDefs = 2,     // Accept...Def
    dsf_CmdPatches = 4,  // terrain patches and their primitives
    dsf_CmdNetworks = 8, // network chains
    dsf_CmdPolys = 16,   // polygons
    dsf_CmdObjects = 32, // objects
    dsf_CmdAll = 63,
};

// Every slot but ReleaseBytes is called without a check for null: a client
// fills all twenty.
// The last argument is the client's reference given to the reader. Strings
// point into the file image and points into the decoded pools; both are valid
// until the reader returns. A point holds one double per plane of its pool:
// at least 3 for objects, 4 for chains (plane 3 is 0.0 at shape points), 5
// and the patch's coordinate depth for patch vertices.
struct DSFCallbacks_t {
    int (*NextPass)(int pass, void* ref); // 0 cancels the read
    void (*AcceptTerrainDef)(const char* name, void* ref);
    void (*AcceptObjectDef)(const char* name, void* ref);
    void (*AcceptPolygonDef)(const char* name, void* ref);
    void (*AcceptNetworkDef)(const char* name, void* ref);
    void (*AcceptProperty)(const char* name, const char* value, void* ref);
    void (*BeginPatch)(unsigned int definition, double near_lod, double far_lod,
                       unsigned char flags, int coordinate_depth, void* ref);
    void (*BeginPrimitive)(int type, void* ref); // 0 triangles, 1 strip, 2 fan
    void (*AddPatchVertex)(double* point, void* ref);
    void (*EndPrimitive)(void* ref);
    void (*EndPatch)(void* ref);
    void (*AddObject)(unsigned int definition, double* point, void* ref);
    void (*BeginSegment)(unsigned int definition, unsigned int subtype, double* point, bool curved,
                         void* ref);
    void (*AddSegmentShapePoint)(double* point, bool curved, void* ref);
    void (*EndSegment)(double* point, bool curved, void* ref);
    void (*BeginPolygon)(unsigned int definition, unsigned short parameter, int coordinate_depth,
                         void* ref);
    void (*BeginPolygonWinding)(void* ref);
    void (*AddPolygonPoint)(double* point, void* ref);
    void (*EndPolygonWinding)(void* ref);
    void (*EndPolygon)(void* ref);
    // When given: the reader is done with the image's bytes [begin, end)
    // (the pools' atoms, decoded before the first pass) and the client may
    // let their memory go.
    void (*ReleaseBytes)(const char* begin, const char* end, void* ref) = nullptr;
    // When given: called once for each multiple of ProgressStep that the
    // read's work done reaches (a unit per pool point decoded, per command
    // walked and per point delivered, over every pass; a command or pool that
    // passes several multiples calls it once for each), as soon as that
    // command or pool is done. done is the share of the read done (0 while
    // the pools decode, then 0 to 1 over the passes' commands walked), work
    // the work done; 0 cancels the read (dsf_ErrUserCancel), with callbacks
    // already fired left fired.
    int (*Progress)(float done, unsigned long long work, void* ref) = nullptr;
    unsigned long long ProgressStep = 1ull << 19;
};

// The most values (points times planes) that one pool may decode into, and
// that all pools of a file may together.
const unsigned long long dsf_max_pool_values = 1ull << 24;
const unsigned long long dsf_max_file_values = 1ull << 26;

// Reads the image start..stop in the passes of the list passes (bit sets
// ended by 0; null for one pass of everything) and returns a dsf_Err code.
int DSFReadMem(const char* start, const char* stop, DSFCallbacks_t* callbacks, const int* passes,
               void* ref);

// Reads a whole file ("rb") and runs DSFReadMem on it: 0, or 1 when the file
// cannot be opened or read or DSFReadMem fails.
int DSFReadFile(const char* path, DSFCallbacks_t* callbacks, const int* passes, void* ref);

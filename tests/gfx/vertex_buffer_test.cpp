/*
 * Checks how 32-bit words appended to the subregions of a chunked buffer are packed into one
 * block, first in memory and then in a GL buffer object. Appends to different subregions may be
 * mixed; finalize_mem or finalize_vbo then lays each subregion's words end to end, in the order
 * the subregions were made. The tests read the result at each subregion's offset through data,
 * which for a buffer object is set only between map and unmap.
 */
#include "gfx/vertex_buffer.h"

#include "gfx_test.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace
{

// Copies the bytes out instead of casting the pointer, so p needs no alignment and the read breaks
// no aliasing rule.
uint32_t word_at(const unsigned char* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

GLint bound(GLenum binding)
{
    // Starts at -1 so that a query GL rejects cannot pass for 0, which means nothing is bound.
    GLint b = -1;
    glGetIntegerv(binding, &b);
    return b;
}

} // namespace

TEST(ChunkyBuffer, ChunkHoldsExactly256Values)
{
    OGL_chunkybuffer buf;
    chunky_subregion_t* s = buf.new_subregion();
    for (uint32_t i = 0; i < 256; ++i)
        chunky_append_word(s, i);
    // A full chunk has no successor until a word arrives that does not fit.
    EXPECT_EQ(s->first_chunk->free_bytes, 0u);
    EXPECT_EQ(s->first_chunk->next, nullptr);
    chunky_append_word(s, 256u);
    ASSERT_NE(s->first_chunk->next, nullptr);
    EXPECT_EQ(s->cur_chunk, s->first_chunk->next);
    // A chunk holds 256 x 4 = 1024 bytes, so one word in the new chunk leaves 1020.
    EXPECT_EQ(s->cur_chunk->free_bytes, 1020u);
    buf.calc_offsets();
    EXPECT_EQ(buf.total_bytes, 257 * 4);
}

TEST(ChunkyBuffer, InterleavedSubregionsPackContiguously)
{
    OGL_chunkybuffer buf;
    chunky_subregion_t* a = buf.new_subregion();
    chunky_subregion_t* empty = buf.new_subregion();
    chunky_subregion_t* b = buf.new_subregion();
    // 300 words outgrow a 256-word chunk, so a and b each need a second one, and the alternating
    // appends make them grow side by side.
    for (uint32_t i = 0; i < 300; ++i) {
        chunky_append_word(a, i);
        chunky_append_word(b, 1000000u + i);
    }
    chunky_append_word(b, 1.5f);
    buf.finalize_mem();
    EXPECT_EQ(buf.first_subregion, a);
    EXPECT_EQ(buf.last_subregion, b);
    EXPECT_EQ(a->offset, 0);
    // An empty subregion takes no bytes, so it shares offset 300 x 4 = 1200 with b. The 301 words
    // of b then bring the total to 1200 + 1204 = 2404.
    EXPECT_EQ(empty->offset, 1200);
    EXPECT_EQ(b->offset, 1200);
    EXPECT_EQ(buf.total_bytes, 2404);
    // Packing gives up the chunks, so they cannot be walked after finalize_mem.
    EXPECT_EQ(a->first_chunk, nullptr);
    ASSERT_NE(buf.data, nullptr);
    for (uint32_t i = 0; i < 300; ++i) {
        EXPECT_EQ(word_at(buf.data + 4 * i), i);
        EXPECT_EQ(word_at(buf.data + b->offset + 4 * i), 1000000u + i);
    }
    float last;
    std::memcpy(&last, buf.data + 2400, 4);
    EXPECT_EQ(last, 1.5f);

    // Mapping a memory buffer changes nothing.
    unsigned char* block = buf.data;
    buf.map();
    EXPECT_EQ(buf.data, block);
    buf.unmap();
    EXPECT_EQ(buf.data, block);
}

// Enough data, in three interleaved subregions of different rates, for the
// chunks to fill several slabs (the largest among them), packed back whole.
TEST(ChunkyBuffer, ManySlabsPackBackWhole)
{
    OGL_chunkybuffer buf;
    chunky_subregion_t* s[3] = {buf.new_subregion(), buf.new_subregion(), buf.new_subregion()};
    const uint32_t words[3] = {150000, 70001, 257};
    // The top byte holds the subregion number and the rest the index, which fits because 150000 is
    // below 2^24. A word from the wrong subregion or position therefore differs.
    for (uint32_t i = 0; i < words[0]; ++i)
        for (int k = 0; k < 3; ++k)
            if (i < words[k]) chunky_append_word(s[k], (uint32_t)k << 24 | i);
    buf.finalize_mem();
    ASSERT_EQ(buf.total_bytes, (int)(4 * (words[0] + words[1] + words[2])));
    for (int k = 0; k < 3; ++k) {
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < words[k]; ++i)
            wrong += word_at(buf.data + s[k]->offset + 4 * i) != ((uint32_t)k << 24 | i);
        EXPECT_EQ(wrong, 0u) << "subregion " << k;
    }
}

TEST(ChunkyBuffer, EmptyBuffer)
{
    OGL_chunkybuffer none;
    none.finalize_mem();
    EXPECT_EQ(none.total_bytes, 0);

    OGL_chunkybuffer buf;
    chunky_subregion_t* s[3] = {buf.new_subregion(), buf.new_subregion(), buf.new_subregion()};
    buf.finalize_mem();
    EXPECT_EQ(buf.total_bytes, 0);
    for (auto* sub : s)
        EXPECT_EQ(sub->offset, 0);
}

class ChunkyBufferGL : public GfxTest
{
};

TEST_F(ChunkyBufferGL, FinalisesIntoOneBufferObject)
{
    auto* buf = new OGL_chunkybuffer;
    chunky_subregion_t* a = buf->new_subregion();
    chunky_subregion_t* b = buf->new_subregion();
    // Even numbers go to a and odd ones to b, 300 words each, so b starts at byte 1200 and its
    // first word is 1.
    for (uint32_t i = 0; i < 600; ++i)
        chunky_append_word(i % 2 ? b : a, i);
    buf->finalize_vbo(1);
    ASSERT_NE(buf->vbo_name, 0u);
    EXPECT_EQ(buf->data, nullptr);
    EXPECT_EQ(b->offset, 1200);
    EXPECT_EQ(bound(GL_ARRAY_BUFFER_BINDING_ARB), (GLint)buf->vbo_name);
    GLint usage = 0;
    glExt.glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_USAGE_ARB, &usage);
    EXPECT_EQ(usage, GL_STATIC_DRAW_ARB);

    std::vector<uint32_t> back(600);
    glExt.glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, 2400, back.data());
    for (uint32_t i = 0; i < 300; ++i) {
        EXPECT_EQ(back[i], 2 * i);
        EXPECT_EQ(back[300 + i], 2 * i + 1);
    }

    buf->map();
    ASSERT_NE(buf->data, nullptr);
    EXPECT_EQ(word_at(buf->data + 1200), 1u);
    buf->unmap();
    EXPECT_EQ(buf->data, nullptr);

    // Destroying it leaves no buffer bound.
    OGL_bind_vbo_ind(buf->vbo_name);
    GLuint name = buf->vbo_name;
    delete buf;
    EXPECT_EQ(bound(GL_ARRAY_BUFFER_BINDING_ARB), 0);
    EXPECT_EQ(bound(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), 0);
    EXPECT_FALSE(glExt.glIsBufferARB(name));
}

// The mapped address belongs to the GL: destroying a mapped buffer unmaps
// it rather than releasing that address as a heap block.
TEST_F(ChunkyBufferGL, DestroyingAMappedBufferUnmapsIt)
{
    auto* buf = new OGL_chunkybuffer;
    chunky_append_word(buf->new_subregion(), 7u);
    buf->finalize_vbo(0);
    buf->map();
    ASSERT_NE(buf->data, nullptr);
    GLuint name = buf->vbo_name;
    delete buf;
    EXPECT_FALSE(glExt.glIsBufferARB(name));
    EXPECT_EQ(bound(GL_ARRAY_BUFFER_BINDING_ARB), 0);
}

#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesmo
{

// Quad vertices rewritten whole, mostly once a frame, for indexed draws. Each whole write goes to a
// GL buffer that no draw of the last frames may still read: one the driver is reading would make it
// wait for that draw, and fresh storage (orphaning the old) it hands out cleared, at the cost of
// writing every byte once more. Buffers are added while all are that recent, up to a limit; past it the
// oldest is orphaned. Partial writes go to the buffer written last, which holds the latest quads.
// Main thread only, with the GL context current.
class VertexBufferRing
{
public:
    // A buffer written in render pass p is taken again from pass p + kPassesBeforeReuse: a window's
    // driver may still draw the two frames before the one being made.
    static constexpr uint64_t kPassesBeforeReuse = 3;

    VertexBufferRing() = default;
    ~VertexBufferRing();
    VertexBufferRing(const VertexBufferRing&) = delete;
    VertexBufferRing& operator=(const VertexBufferRing&) = delete;

    // Starts over with one buffer of `bytes` holding `contents` (storage only when null), keeping at most
    // `maxBuffers`. With vertex arrays each buffer gets one, pointing the quad attributes at it and
    // binding `indexBuffer`.
    void reset(GLsizeiptr bytes, const void* contents, bool vertexArrays, GLuint indexBuffer,
               size_t maxBuffers);
    // Deletes every buffer and vertex array.
    void release();

    // Binds, as the array buffer, a buffer free of recent draws for render pass `pass` with storage of
    // `bytes`, makes it the one written last, and maps it: null when the driver maps nothing.
    void* mapWhole(uint64_t pass, GLsizeiptr bytes);
    // False when the mapped storage was lost and must be written again.
    bool unmap();
    // Writes `bytes` at `offset` into the buffer written last, which it binds as the array buffer.
    void writeLast(GLintptr offset, GLsizeiptr bytes, const void* data);

    // Binds the buffer written last for drawing: its vertex array when asked for and made, else the
    // buffer, quad attributes (from `firstVertexByte` on) and index buffer; unbindAfterDrawing, asked
    // alike, undoes either.
    void bindForDrawing(bool vertexArray, size_t firstVertexByte = 0) const;
    void unbindAfterDrawing(bool vertexArray) const;

    size_t getBufferCount() const { return _buffers.size(); }
    // The name of the buffer written last; 0 before reset.
    GLuint getLastBuffer() const { return _buffers.empty() ? 0 : _buffers[_last].name; }

private:
    struct Buffer
    {
        GLuint name = 0;
        GLuint vertexArray = 0;
        GLsizeiptr bytes = 0;
        uint64_t writtenInPass = 0;
    };

    Buffer makeBuffer(GLsizeiptr bytes, const void* contents) const;
    // The buffer to write next, its storage given anew (orphaned) when a recent draw may read it.
    size_t freeBufferFor(uint64_t pass, GLsizeiptr bytes);

    std::vector<Buffer> _buffers;
    size_t _last = 0;
    GLuint _indexBuffer = 0;
    bool _vertexArrays = false;
    size_t _maxBuffers = 1;
};

} // namespace tesmo

#include "platform/JPEGCodec.h"

#include "platform/DecoderMessages.h"
#include "platform/ImageBufferSize.h"
#include "platform/JPEGScanBound.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace tesmo
{

namespace
{

using Format = Texture2D::PixelFormat;

// Progressive files may carry any number of scans, each a pass over the whole picture; real
// files have a few dozen at most.
constexpr int kMaxScans = 500;

// libjpeg's error manager extended with the place to jump back to and the messages it would
// otherwise print.
struct ErrorJump
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    DecoderMessages* messages;
};

ErrorJump& errorJumpOf(j_common_ptr info)
{
    return *reinterpret_cast<ErrorJump*>(info->err);
}

void keepJpegMessage(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    errorJumpOf(info).messages->add(message);
}

[[noreturn]] void reportAndJump(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(errorJumpOf(info).jump, 1);
}

// The standard manager, printing nothing: warnings and the error end up in messages.
jpeg_error_mgr* quietErrors(ErrorJump& error, DecoderMessages& messages)
{
    jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
    error.messages = &messages;
    manager->error_exit = reportAndJump;
    manager->output_message = keepJpegMessage;
    return manager;
}

void limitScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
    {
        errorJumpOf(info).messages->add("the file has more scans than the 500 read");
        std::longjmp(errorJumpOf(info).jump, 1);
    }
}

// What a decode touches lives here, outside the frame that calls setjmp: a libjpeg error jumps
// back past no destructor and finds every pointer as it was last set.
struct JpegReader
{
    jpeg_decompress_struct info{};
    ErrorJump error{};
    DecoderMessages messages{"libjpeg"};
    jpeg_progress_mgr progress{};
    bool created = false;
    DecodedImage image;

    JpegReader() = default;
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    ~JpegReader()
    {
        if (created)
        {
            jpeg_destroy_decompress(&info);
        }
    }
};

// Picks the output colours and sizes the pixel buffer; false for a picture above the cap.
bool prepareOutput(JpegReader& reader)
{
    jpeg_decompress_struct& info = reader.info;
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    const auto bytes = checkedImageBytes(info.image_width, info.image_height, grey ? 1 : 3);
    if (!bytes || !reader.image.allocate(*bytes))
    {
        return false;
    }
    reader.image.renderFormat = grey ? Format::I8 : Format::RGB888;
    return true;
}

// The libjpeg calls; no object with a destructor may live in this frame.
bool readJpeg(JpegReader& reader, const unsigned char* bytes, std::size_t length)
{
    jpeg_decompress_struct& info = reader.info;
    info.err = quietErrors(reader.error, reader.messages);
    if (setjmp(reader.error.jump))
    {
        return false;
    }
    jpeg_create_decompress(&info);
    reader.created = true;
    reader.progress.progress_monitor = limitScans;
    info.progress = &reader.progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    if (!prepareOutput(reader))
    {
        return false;
    }
    jpeg_start_decompress(&info);
    const std::size_t rowBytes = std::size_t(info.output_width) * std::size_t(info.output_components);
    if (std::size_t(info.output_height) * rowBytes != reader.image.length)
    {
        return false;
    }
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = reader.image.data.get() + std::size_t(info.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
        {
            return false;
        }
    }
    reader.image.width = static_cast<int>(info.output_width);
    reader.image.height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    return true;
}

struct JpegWriter
{
    jpeg_compress_struct info{};
    ErrorJump error{};
    // Only a failed allocation fails a write; the caller hears nothing.
    DecoderMessages messages{"libjpeg"};
    bool created = false;
    unsigned char* output = nullptr;
    unsigned long outputLength = 0;

    JpegWriter() = default;
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;
    ~JpegWriter()
    {
        if (created)
        {
            jpeg_destroy_compress(&info);
        }
        std::free(output);
    }
};

bool writeJpeg(JpegWriter& writer, const unsigned char* rgb, int width, int height, int quality)
{
    jpeg_compress_struct& info = writer.info;
    info.err = quietErrors(writer.error, writer.messages);
    if (setjmp(writer.error.jump))
    {
        return false;
    }
    jpeg_create_compress(&info);
    writer.created = true;
    jpeg_mem_dest(&info, &writer.output, &writer.outputLength);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = std::size_t(width) * 3;
    while (info.next_scanline < info.image_height)
    {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t(info.next_scanline) * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

std::optional<DecodedImage> decodeJpeg(const unsigned char* bytes, std::size_t length, std::string* failure)
{
    if (bytes == nullptr || length == 0)
    {
        return std::nullopt;
    }
    // libjpeg sizes the picture (and a progressive file's coefficients) from the frame header alone,
    // and decodes a file short of scan data as if the rest were there.
    if (std::string refusal = jpegSizeRefusal(bytes, length); !refusal.empty())
    {
        if (failure != nullptr)
            *failure = std::move(refusal);
        return std::nullopt;
    }
    JpegReader reader;
    if (!readJpeg(reader, bytes, length))
    {
        if (failure != nullptr)
            *failure = reader.messages.text();
        return std::nullopt;
    }
    reader.image.warnings = reader.messages.text();
    return std::move(reader.image);
}

std::optional<EncodedBytes> encodeJpeg(const unsigned char* rgb, int width, int height, int quality)
{
    if (rgb == nullptr || width <= 0 || height <= 0 || !checkedImageBytes(width, height, 3))
    {
        return std::nullopt;
    }
    JpegWriter writer;
    if (!writeJpeg(writer, rgb, width, height, quality))
    {
        // After an error the memory destination may have replaced the buffer it reported, so
        // the pointer cannot be trusted to free; such errors only come from a failed allocation.
        writer.output = nullptr;
        return std::nullopt;
    }
    if (writer.output == nullptr)
    {
        return std::nullopt;
    }
    EncodedBytes encoded{MallocBytes(writer.output), writer.outputLength};
    writer.output = nullptr;
    return encoded;
}

} // namespace tesmo

#include "formats/jpgcodec.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <new>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/jpegicc.h"
#include "formats/metadata/knexiv.h"
#include "formats/scanline.h"
#include "foundation/pixelformat.h"
#include "foundation/qelfile.h"

// libjpeg last: its configuration header defines short macro names.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace {

// Thrown by our libjpeg callbacks to leave the library; caught by the codec
// operation that called into it.
struct JpgLibraryError {};

constexpr uint32_t kReadBufferBytes = 2048;
constexpr size_t kWriteBufferBytes = 4096;

// The most memory libjpeg may take for whole-image buffers (progressive and
// multi-scan files keep every coefficient of the image). A header can
// declare 65500 x 65500 pixels in a few hundred bytes; past this limit
// libjpeg fails (it has no backing store) instead of taking the memory.
constexpr long kMaxDecoderMemory = 2048L * 1024 * 1024;
// Real progressive files have a dozen scans or so. Thousands of tiny scans
// over a large image keep the decoder busy for a very long time.
constexpr int kMaxScans = 1000;

// Resolution tags of the Exif data.
constexpr int kExifXResolution = 282;
constexpr int kExifYResolution = 283;
constexpr int kExifResolutionUnit = 296;

const PixelFormat kAcceptedFormats[] = {kPixelFormatGray8, kPixelFormatBgr24, PixelFormatCmyk8, kPixelFormatCmyk32};

bool IsCmykFormat(const PixelFormat& format)
{
    return format.IsIndex(kPixelFormatCmyk32) || format == PixelFormatCmyk8;
}

// The JFIF density field for a resolution in dots per inch: rounded and
// kept within the 16-bit field (a value beyond it would wrap around).
UINT16 DensityField(double dpi)
{
    const double value = dpi + 0.5;
    if (!(value >= 0))
        return 0;
    if (value >= 65535.0)
        return 65535;
    return static_cast<UINT16>(value);
}

// A resolution below 1 dpi (or not a number) counts as none.
bool IsUnknownResolution(double dpi)
{
    return !(dpi >= 1.0) || !std::isfinite(dpi);
}

std::string TodayText()
{
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    char text[32] = {};
    if (localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Reader errors end the operation without a message of libjpeg's own (the
// caller reports the failed open), except that memory refused is said.
[[noreturn]] void ReaderErrorExit(j_common_ptr common)
{
    const int code = common->err->msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) {
        if (auto* reader = static_cast<FormatBase*>(common->client_data))
            reader->Report(kCodecError, "Out of memory");
    }
    throw JpgLibraryError();
}

void MonitorReading(j_common_ptr common)
{
    if (common->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > kMaxScans)
        throw JpgLibraryError();
}

// Writer errors are reported with libjpeg's own text, and kept on the
// writer (the library's client data); the library state is gone
// afterwards.
[[noreturn]] void WriterErrorExit(j_common_ptr common)
{
    char text[JMSG_LENGTH_MAX] = {};
    if (common->err->msg_code == JERR_FILE_WRITE)
        std::snprintf(text, sizeof text, "%s", kWriteErrorText);
    else
        (*common->err->format_message)(common, text);
    if (auto* writer = static_cast<FormatBase*>(common->client_data))
        writer->SetLastMessage(text);
    ReportCodecError(text);
    jpeg_destroy(common);
    throw JpgLibraryError();
}

} // namespace

// The source manager over a QelFile.
struct JpgSourceManager {
    jpeg_source_mgr pub;
    JOCTET* buffer;
    QelFile* file;
    // The buffer holds the end-of-image marker put there at the end of the
    // file, not bytes of the file.
    bool injectedEnd;
    // The end of the file was met where data should follow.
    bool endReached;
    // Warnings reach the reader's reports (while decoding).
    bool warn;
};

namespace {

// libjpeg's warnings (corrupt data and the like) go to the codec layer's
// warnings of the reader or writer in the library's client data, instead
// of standard error; trace messages are dropped. As libjpeg's own routine
// does, only the first warning is passed on. A reader that met the end of
// its file has said so already: what libjpeg then says is about the
// missing data.
void EmitMessage(j_common_ptr common, int level)
{
    if (level >= 0)
        return;
    jpeg_error_mgr* err = common->err;
    const bool first = err->num_warnings == 0;
    ++err->num_warnings;
    auto* base = static_cast<FormatBase*>(common->client_data);
    if (!first || !base)
        return;
    if (common->is_decompressor) {
        const auto* source = reinterpret_cast<const JpgSourceManager*>(reinterpret_cast<j_decompress_ptr>(common)->src);
        if (!source || !source->warn || source->endReached)
            return;
    }
    char text[JMSG_LENGTH_MAX] = {};
    (*err->format_message)(common, text);
    base->Report(kCodecWarning, text);
}

void InitSource(j_decompress_ptr)
{
}

// At the end of the file libjpeg is given an end-of-image marker: a
// truncated file then decodes as far as it goes, the rest of the image
// filled in by libjpeg.
boolean FillInputBuffer(j_decompress_ptr decompress)
{
    auto* source = reinterpret_cast<JpgSourceManager*>(decompress->src);
    uint32_t count = source->file->Read(source->buffer, kReadBufferBytes);
    if (count > kReadBufferBytes)
        count = kReadBufferBytes;
    source->injectedEnd = count == 0;
    if (count == 0) {
        if (!source->endReached && source->warn) {
            if (auto* reader = static_cast<FormatBase*>(decompress->client_data))
                reader->Report(kCodecWarning, "File truncated");
        }
        source->endReached = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = count;
    return TRUE;
}

void SkipInputData(j_decompress_ptr decompress, long count)
{
    if (count < 1)
        return;
    auto* source = reinterpret_cast<JpgSourceManager*>(decompress->src);
    while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        FillInputBuffer(decompress);
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

// Leaves the file right after the data libjpeg consumed.
void TermSource(j_decompress_ptr decompress)
{
    auto* source = reinterpret_cast<JpgSourceManager*>(decompress->src);
    if (!source->injectedEnd && source->pub.bytes_in_buffer > 0)
        source->file->Seek(-static_cast<int64_t>(source->pub.bytes_in_buffer), QelFile::kFromCurrent);
    source->pub.bytes_in_buffer = 0;
    delete[] source->buffer;
    source->buffer = nullptr;
}

} // namespace

// The destination manager over the writer's file.
struct JpgDestinationManager {
    jpeg_destination_mgr pub;
    JpgEncoder* encoder;
    JOCTET* buffer;
};

namespace {

void InitDestination(j_compress_ptr compress)
{
    auto* destination = reinterpret_cast<JpgDestinationManager*>(compress->dest);
    destination->buffer = static_cast<JOCTET*>(
        (*compress->mem->alloc_small)(reinterpret_cast<j_common_ptr>(compress), JPOOL_IMAGE, kWriteBufferBytes));
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kWriteBufferBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr compress)
{
    auto* destination = reinterpret_cast<JpgDestinationManager*>(compress->dest);
    if (!WriteWithRetry(destination->encoder, destination->buffer, kWriteBufferBytes))
        ERREXIT(compress, JERR_FILE_WRITE);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kWriteBufferBytes;
    return TRUE;
}

void TermDestination(j_compress_ptr compress)
{
    auto* destination = reinterpret_cast<JpgDestinationManager*>(compress->dest);
    const size_t pending = kWriteBufferBytes - destination->pub.free_in_buffer;
    if (pending > 0 && !WriteWithRetry(destination->encoder, destination->buffer, pending))
        ERREXIT(compress, JERR_FILE_WRITE);
}

} // namespace

FormatDecoder* JpgCodec::CreateDecoder() const
{
    return new JpgDecoder;
}

FormatEncoder* JpgCodec::CreateEncoder() const
{
    return new JpgEncoder;
}

FormatCodec* CreateJpgCodec()
{
    return new JpgCodec;
}

// ---------------------------------------------------------------- reader

JpgDecoder::~JpgDecoder()
{
    DestroyLibrary();
}

bool JpgDecoder::ReadHeader(ReadMode mode)
{
    if (!m_file)
        return false;
    return mode == kModeProbe ? ReadHeaderProbe() : ReadHeaderFull(mode == kModeDecode);
}

bool JpgDecoder::ReadHeaderProbe()
{
    uint8_t signature[3] = {};
    if (m_file->Read(signature, 3) != 3)
        return Report(kCodecError, "File truncated");
    if (signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF)
        return true;
    return Report(kCodecError, "Unknown header");
}

bool JpgDecoder::ReadHeaderFull(bool decoding)
{
    // A header read again starts from nothing.
    DestroyLibrary();
    m_bBroken = false;

    knMetadata* metadata = nullptr;
    try {
        m_errorManager = new jpeg_error_mgr();
        m_decompress = new jpeg_decompress_struct();
        m_decompress->err = jpeg_std_error(m_errorManager);
        m_errorManager->error_exit = ReaderErrorExit;
        m_errorManager->emit_message = EmitMessage;
        jpeg_create_decompress(m_decompress);
        m_decompress->client_data = static_cast<FormatBase*>(this);
        const j_common_ptr common = reinterpret_cast<j_common_ptr>(m_decompress);
        m_decompress->mem->max_memory_to_use = kMaxDecoderMemory;

        auto* progress = static_cast<jpeg_progress_mgr*>(
            (*m_decompress->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(jpeg_progress_mgr)));
        *progress = jpeg_progress_mgr();
        progress->progress_monitor = MonitorReading;
        m_decompress->progress = progress;

        m_source = static_cast<JpgSourceManager*>(
            (*m_decompress->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(JpgSourceManager)));
        m_source->buffer = nullptr;
        m_source->file = m_file;
        m_source->injectedEnd = false;
        m_source->endReached = false;
        // A header read for its description alone says nothing: the same
        // file is decoded later, and that says what is wrong.
        m_source->warn = decoding;
        m_source->pub.init_source = InitSource;
        m_source->pub.fill_input_buffer = FillInputBuffer;
        m_source->pub.skip_input_data = SkipInputData;
        m_source->pub.resync_to_restart = jpeg_resync_to_restart;
        m_source->pub.term_source = TermSource;
        m_source->pub.next_input_byte = nullptr;
        m_source->pub.bytes_in_buffer = 0;
        m_source->buffer = new JOCTET[kReadBufferBytes];
        m_decompress->src = &m_source->pub;

        SetupReadIccProfile(m_decompress);
        jpeg_read_header(m_decompress, TRUE);
        // Two components (or more than four) have no pixel format here;
        // read as RGB their rows would overrun the row buffer.
        const int components = m_decompress->num_components;
        if (components != 1 && components != 3 && components != 4) {
            m_bBroken = true;
            return Report(kCodecError, "Unknown image type");
        }
        // Decoding allocates for the declared size (a progressive file its
        // whole coefficients) and fills what the data does not reach.
        const JDIMENSION width = m_decompress->image_width;
        const JDIMENSION height = m_decompress->image_height;
        if (!CheckImageDimensions(width, height) ||
            (!EntropyDataCanFillImage() && !ReportDataTooShort(width, height))) {
            m_bBroken = true;
            return false;
        }
        jpeg_start_decompress(m_decompress);
        if (m_decompress->output_components != components) {
            m_bBroken = true;
            return Report(kCodecError, "Unknown image type");
        }

        // The metadata is read through the same stream, which the metadata
        // reader leaves where it was.
        auto* holder = new knExiv;
        if (holder->ReadFromFile(m_file))
            metadata = holder;
        else
            delete holder;

        double horizontalDpi = 0;
        double verticalDpi = 0;
        ReadResolution(metadata, horizontalDpi, verticalDpi);

        const PixelFormat format = components == 1 ? PixelFormat(kPixelFormatGray8)
                                   : components == 4 ? PixelFormatCmyk8
                                                     : PixelFormat(kPixelFormatRgb24);
        SetImageInfo(static_cast<int32_t>(m_decompress->output_width),
                     static_cast<int32_t>(m_decompress->output_height), format, horizontalDpi, verticalDpi);
        if (metadata) {
            m_imageInfo->SetMetadata(metadata);
            metadata = nullptr;
        }

        uint8_t* profile = nullptr;
        uint32_t profileSize = 0;
        if (ReadIccProfile(m_decompress, &profile, &profileSize)) {
            m_imageInfo->SetIccProfile(profile, profileSize, "ICC Profile");
            std::free(profile);
        }
        return true;
    } catch (const JpgLibraryError&) {
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    } catch (const std::exception&) {
    }
    delete metadata;
    m_bBroken = true;
    return false;
}

// Huffman-coded sequential data codes every 8 x 8 block of every component
// with at least a DC code and an end-of-block code, each at least one bit.
// (Progressive and arithmetic-coded data have no such bound.)
bool JpgDecoder::EntropyDataCanFillImage() const
{
    if (m_decompress->progressive_mode || m_decompress->arith_code)
        return true;
    uint64_t blocks = 0;
    for (int c = 0; c < m_decompress->num_components; ++c) {
        const jpeg_component_info& component = m_decompress->comp_info[c];
        blocks += static_cast<uint64_t>(component.width_in_blocks) * component.height_in_blocks;
    }
    const uint64_t leastBytes = (blocks * 2 + 7) / 8;
    // What libjpeg holds unread, and the rest of the file.
    const int64_t size = m_file->GetSize();
    const int64_t position = m_file->Tell();
    uint64_t remaining = m_source->injectedEnd ? 0 : m_source->pub.bytes_in_buffer;
    if (size > position)
        remaining += static_cast<uint64_t>(size - position);
    return remaining >= leastBytes;
}

// Dots per inch from the JFIF density, else from the Exif resolution, else
// the defaults; a missing direction takes the other one.
void JpgDecoder::ReadResolution(const knMetadata* metadata, double& horizontalDpi, double& verticalDpi) const
{
    const CodecSettings& settings = GetCodecSettings();
    horizontalDpi = settings.defaultHorizontalDpi;
    verticalDpi = settings.defaultVerticalDpi;
    const double xDensity = m_decompress->X_density;
    const double yDensity = m_decompress->Y_density;
    int16_t unit = 0;
    if (m_decompress->density_unit == 1) {
        horizontalDpi = xDensity;
        verticalDpi = yDensity;
    } else if (m_decompress->density_unit == 2) {
        horizontalDpi = xDensity * 2.54;
        verticalDpi = yDensity * 2.54;
    } else if (metadata && metadata->GetExifShort(kExifResolutionUnit, unit) && unit != 1) {
        // 2 inches are taken as they are, 3 is centimetres; other units
        // keep the defaults. Unit 1 (no unit) is an aspect only, as the
        // JFIF densities without a unit below.
        if (unit == 2 || unit == 3) {
            const double factor = unit == 3 ? 2.54 : 1.0;
            float value = 0;
            if (metadata->GetExifFloat(kExifXResolution, value))
                horizontalDpi = value * factor;
            if (metadata->GetExifFloat(kExifYResolution, value))
                verticalDpi = value * factor;
        }
    } else {
        // Without a unit the densities are often a pixel aspect (1:1).
        if (xDensity > 1)
            horizontalDpi = xDensity;
        if (yDensity > 1)
            verticalDpi = yDensity;
    }

    const bool horizontalUnknown = IsUnknownResolution(horizontalDpi);
    const bool verticalUnknown = IsUnknownResolution(verticalDpi);
    if (horizontalUnknown && verticalUnknown) {
        horizontalDpi = settings.defaultHorizontalDpi;
        verticalDpi = settings.defaultVerticalDpi;
    } else if (horizontalUnknown) {
        horizontalDpi = verticalDpi;
    } else if (verticalUnknown) {
        verticalDpi = horizontalDpi;
    }
}

bool JpgDecoder::ReadLine(int row, ScanLine& line)
{
    if (!m_decompress || m_bBroken || !m_imageInfo)
        return false;
    const JDIMENSION width = m_decompress->output_width;
    const int components = m_decompress->output_components;
    if (row < 0 || static_cast<JDIMENSION>(row) != m_decompress->output_scanline ||
        m_decompress->output_scanline >= m_decompress->output_height)
        return false;
    if (!line.GetData() || line.GetWidth() < static_cast<int32_t>(width) ||
        line.GetByteSize() < static_cast<uint64_t>(width) * static_cast<uint64_t>(components))
        return false;

    JSAMPROW data = line.GetData();
    try {
        if (jpeg_read_scanlines(m_decompress, &data, 1) != 1)
            return false;
    } catch (const JpgLibraryError&) {
        m_bBroken = true;
        return false;
    }

    if (components == 4) {
        // CMYK files store the inks inverted.
        const uint64_t bytes = static_cast<uint64_t>(width) * 4;
        for (uint64_t i = 0; i < bytes; ++i)
            data[i] = static_cast<JSAMPLE>(~data[i]);
    } else if (components == 3) {
        // libjpeg's red, green, blue become blue, green, red.
        for (JDIMENSION x = 0; x < width; ++x, data += 3) {
            const JSAMPLE red = data[0];
            data[0] = data[2];
            data[2] = red;
        }
    }
    return true;
}

bool JpgDecoder::Release()
{
    DestroyLibrary();
    return true;
}

void JpgDecoder::DestroyLibrary()
{
    if (m_source) {
        delete[] m_source->buffer;
        m_source->buffer = nullptr;
        m_source = nullptr;
    }
    if (m_decompress) {
        jpeg_destroy_decompress(m_decompress);
        delete m_decompress;
        m_decompress = nullptr;
    }
    delete m_errorManager;
    m_errorManager = nullptr;
}

// ---------------------------------------------------------------- writer

JpgEncoder::~JpgEncoder()
{
    DestroyLibrary();
}

int JpgEncoder::GetFormatCount() const
{
    return static_cast<int>(sizeof(kAcceptedFormats) / sizeof(kAcceptedFormats[0]));
}

const PixelFormat* JpgEncoder::GetFormats() const
{
    return kAcceptedFormats;
}

bool JpgEncoder::WriteHeader()
{
    DestroyLibrary();
    m_bBroken = false;
    m_bFinished = false;
    if (!m_imageInfo || !m_file)
        return false;

    const PixelFormat& format = m_imageInfo->GetPixelFormat();
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    if (format.IsIndex(kPixelFormatBgr24)) {
        components = 3;
        colorSpace = JCS_RGB;
    } else if (IsCmykFormat(format)) {
        components = 4;
        colorSpace = JCS_CMYK;
    } else if (format.IsIndex(kPixelFormatGray8)) {
        components = 1;
        colorSpace = JCS_GRAYSCALE;
    } else {
        return false;
    }
    const int32_t width = m_imageInfo->GetWidth();
    const int32_t height = m_imageInfo->GetHeight();
    if (width <= 0 || height <= 0)
        return false;

    try {
        m_errorManager = new jpeg_error_mgr();
        m_compress = new jpeg_compress_struct();
        m_compress->err = jpeg_std_error(m_errorManager);
        m_errorManager->error_exit = WriterErrorExit;
        m_errorManager->emit_message = EmitMessage;
        m_compress->client_data = static_cast<FormatBase*>(this);
        jpeg_create_compress(m_compress);

        auto* destination = static_cast<JpgDestinationManager*>((*m_compress->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(m_compress), JPOOL_PERMANENT, sizeof(JpgDestinationManager)));
        destination->pub.init_destination = InitDestination;
        destination->pub.empty_output_buffer = EmptyOutputBuffer;
        destination->pub.term_destination = TermDestination;
        destination->pub.next_output_byte = nullptr;
        destination->pub.free_in_buffer = 0;
        destination->encoder = this;
        destination->buffer = nullptr;
        m_compress->dest = &destination->pub;

        m_compress->image_width = static_cast<JDIMENSION>(width);
        m_compress->image_height = static_cast<JDIMENSION>(height);
        m_compress->input_components = components;
        m_compress->in_color_space = colorSpace;
        if (components == 4) {
            const uint64_t rowBytes = CheckedRowBytes(width, 32);
            if (rowBytes == 0)
                return false;
            m_cmykRow = new (std::nothrow) uint8_t[rowBytes];
            if (!m_cmykRow)
                return false;
        }

        jpeg_set_defaults(m_compress);
        m_compress->density_unit = 1;
        m_compress->X_density = DensityField(m_imageInfo->GetHorizontalDpi());
        m_compress->Y_density = DensityField(m_imageInfo->GetVerticalDpi());
        jpeg_set_quality(m_compress, GetCodecSettings().jpegQuality, TRUE);
        jpeg_start_compress(m_compress, TRUE);

        if (HasCompatibleIccProfile()) {
            const IccProfile* profile = m_imageInfo->GetIccProfile();
            // A profile too large for the markers stays out; the image does
            // not depend on it.
            WriteIccProfile(m_compress, profile->GetData(), profile->GetSize());
        }
        return true;
    } catch (const JpgLibraryError&) {
    } catch (const std::exception&) {
    }
    m_bBroken = true;
    return false;
}

bool JpgEncoder::WriteLineData(const ScanLine& line)
{
    if (!m_compress || m_bBroken || m_bFinished || !m_imageInfo || !line.GetDataConst())
        return false;
    const int components = m_compress->input_components;
    const JDIMENSION width = m_compress->image_width;
    if (line.GetWidth() < static_cast<int32_t>(width) ||
        line.GetByteSize() < static_cast<uint64_t>(width) * static_cast<uint64_t>(components))
        return false;

    JSAMPROW row = nullptr;
    if (components == 4) {
        // CMYK is stored inverted, as the usual CMYK JPEG readers expect.
        const uint8_t* from = line.GetDataConst();
        const uint64_t bytes = static_cast<uint64_t>(width) * 4;
        for (uint64_t i = 0; i < bytes; ++i)
            m_cmykRow[i] = static_cast<uint8_t>(~from[i]);
        row = m_cmykRow;
    } else if (components == 1 || components == 3) {
        // libjpeg only reads the rows it is given.
        row = const_cast<JSAMPROW>(line.GetDataConst());
    } else {
        return false;
    }

    try {
        if (jpeg_write_scanlines(m_compress, &row, 1) != 1)
            return false;
        if (m_currentRow + 1 == m_imageInfo->GetHeight()) {
            jpeg_finish_compress(m_compress);
            m_bFinished = true;
        }
        return true;
    } catch (const JpgLibraryError&) {
    } catch (const std::exception&) {
    }
    m_bBroken = true;
    return false;
}

bool JpgEncoder::Release()
{
    const bool failed = IsFailed();
    DestroyLibrary();
    if (failed)
        return false;

    const bool complete = m_bFinished && !m_bBroken && m_imageInfo &&
                          m_currentRow == m_imageInfo->GetHeight();
    if (m_file) {
        m_fileName = m_file->GetFileName();
        CloseFile();
    }
    if (!complete)
        return false;
    // Only a whole, closed file takes the metadata.
    WriteMetadata(m_fileName);
    return true;
}

void JpgEncoder::DestroyLibrary()
{
    delete[] m_cmykRow;
    m_cmykRow = nullptr;
    if (m_compress) {
        // Also after an error, which destroyed it already: libjpeg then
        // has nothing left to free.
        jpeg_destroy_compress(m_compress);
        delete m_compress;
        m_compress = nullptr;
    }
    delete m_errorManager;
    m_errorManager = nullptr;
}

void JpgEncoder::WriteMetadata(const char* path)
{
    // A stream without a name (in memory) cannot be rewritten by name.
    if (!path || !*path || !m_imageInfo)
        return;
    const knMetadata* source = m_imageInfo->GetMetadata();
    // A CMYK file carries no JFIF header and so no resolution of its own;
    // the metadata written with it (at least a date) holds the resolution.
    const bool addDate = m_imageInfo->GetPixelFormat().GetColorModel() == ColorModelCmyk &&
                         (!source || !source->HasIptc());

    knMetadata* work = nullptr;
    if (source && source->HasAny())
        work = CloneMetadata(source);
    else if (addDate)
        work = CreateMetadata();
    if (!work)
        return;
    try {
        if (addDate) {
            if (knExivData* data = work->GetData())
                data->iptc["Iptc.Application2.DigitizationDate"] = TodayText();
        }
        work->UpdateForImage(*m_imageInfo);
        // A file the metadata library cannot rewrite stays as libjpeg
        // wrote it; the save does not fail for it.
        work->WriteToFile(path);
    } catch (...) {
    }
    delete work;
}

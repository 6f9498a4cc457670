// The byte-stream interface through which codecs, the metadata adaptor and
// the image caches read and write files and memory, with its line input and
// output. A stream is never deleted directly: Close() releases any mapping,
// closes the underlying resource and deletes the object.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qelstring.h"

class QelFile {
public:
    // Open modes.
    static constexpr int kModeCreate = 0; // create or truncate
    static constexpr int kModeRead = 1;
    static constexpr int kModeReadWrite = 2;
    // Creates a file that does not exist yet, never through a symbolic
    // link: opening fails when anything has the name already.
    static constexpr int kModeCreateNew = 3;

    // Seek origins.
    static constexpr int kFromStart = 0;
    static constexpr int kFromCurrent = 1;
    static constexpr int kFromEnd = 2;

    // Line endings written by WriteLine / WriteLines.
    static constexpr int kEndingNone = 0;
    static constexpr int kEndingNul = 1;
    static constexpr int kEndingCr = 2;
    static constexpr int kEndingLf = 3;
    static constexpr int kEndingCrLf = 4;

    // ReadLines flags.
    static constexpr int kReadZeroTerminated = 1; // texts end at NUL only
    static constexpr int kReadEmptyLineAtEnd = 2; // a trailing terminator gives one more empty line

    explicit QelFile(int mode) : m_mode(mode) {}
    QelFile(const QelFile&) = delete;
    QelFile& operator=(const QelFile&) = delete;

    // A stream that reads ahead over this one and owns it from then on
    // (closing it closes this stream). Streams that need no read-ahead return
    // themselves.
    virtual QelFile* MakeBuffered();
    // Short counts mean the end of the data or a failure.
    virtual uint32_t Read(void* destination, uint32_t count) = 0;
    virtual uint32_t Write(const void* source, uint32_t count) = 0;
    virtual int64_t Tell() = 0;
    // The default seeks to the end and back.
    virtual int64_t GetSize();
    // Ends the stream at the current position; the default cannot.
    virtual bool Truncate();
    // Returns the new position, or -1 when the stream cannot seek there.
    virtual int64_t Seek(int64_t offset, int whence) = 0;

    // Ends the stream: releases a mapping, closes and deletes the object.
    void Close();
    // The whole content in memory (read-only), or null. Each successful Map
    // needs one Unmap; Unmap without a mapping does nothing.
    const void* Map();
    void Unmap();
    string GetFileName() { return DoGetFileName(); }

    int GetMode() const { return m_mode; }

    // True when the seek landed exactly where it was asked to.
    bool SeekChecked(int64_t offset, int whence);
    bool IsEof();
    // Four bytes, little-endian; missing bytes at the end read as 0.
    int32_t ReadInt32();
    uint32_t WriteByte(uint8_t value);

    // The text up to the next NUL, LF or CR (or the end of the stream);
    // CR LF and LF CR count as one line end. The position is left after the
    // line end.
    string ReadLine();
    // The text up to the next NUL (or the end of the stream).
    string ReadZeroTerminated();
    // Appends lines until the end of the stream or `maxCount` lines
    // (negative: no limit). Returns the number of lines appended.
    int64_t ReadLines(QelStringList& lines, int64_t maxCount, int flags);

    // Writes the text and the ending; returns the bytes written.
    uint32_t WriteLine(const char* text, int ending);
    // Writes up to `count` items from `first` on, each followed by the
    // ending except the last unless `endingAfterLast`. True when every byte
    // was written.
    bool WriteLines(const QelStringList& lines, uint64_t first, uint64_t count, int ending,
                    bool endingAfterLast);

protected:
    virtual ~QelFile() = default;

    // Closes the underlying resource and deletes the object.
    virtual void DoClose() = 0;
    virtual const void* DoMap() = 0;
    virtual void DoUnmap() = 0;
    virtual string DoGetFileName();

private:
    string ReadUntil(bool lineEnds);

    int m_mode;
    uint32_t m_mapCount = 0;
};

// Closes a stream (null is allowed).
struct QelFileCloser {
    void operator()(QelFile* file) const
    {
        if (file)
            file->Close();
    }
};
// A stream owned: closed when the pointer goes. Hand it on with release()
// to a receiver that takes it over (a writer's Open).
using QelFilePtr = std::unique_ptr<QelFile, QelFileCloser>;

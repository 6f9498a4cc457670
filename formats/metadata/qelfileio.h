// Lets Exiv2 read an image through one of our streams. The stream is not
// owned; the adaptor seeks it to 0 when made and back to where it was when
// destroyed, so a codec can read metadata in the middle of its own reading.
#pragma once

#include "formats/metadata/exiv2include.h"

class QelFile;

class QelFileIo : public Exiv2::BasicIo {
public:
    explicit QelFileIo(QelFile* file);
    ~QelFileIo() override;

    int open() override { return 0; }
    int close() override { return 0; }
    long write(const Exiv2::byte* data, long count) override;
    long write(Exiv2::BasicIo& source) override;
    int putb(Exiv2::byte data) override;
    // At most what remains of the stream is allocated: the count comes
    // from the file being read.
    Exiv2::DataBuf read(long count) override;
    long read(Exiv2::byte* buffer, long count) override;
    int getb() override;
    void transfer(Exiv2::BasicIo& source) override;
    int seek(long offset, Position position) override;
    Exiv2::byte* mmap(bool writeable = false) override;
    int munmap() override;
    long tell() const override;
    size_t size() const override;
    bool isopen() const override { return true; }
    int error() const override { return m_file ? 0 : 1; }
    bool eof() const override;
    std::string path() const override;
#ifdef EXV_UNICODE_PATH
    std::wstring wpath() const override;
#endif

private:
    QelFile* m_file;
    int64_t m_startPosition;
    bool m_mapped = false;
};

// A file on disk as a byte stream: the toolkit's file class for reading,
// writing and seeking, and a read-only private mapping of the whole file.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/file.h>

#include "foundation/qelfile.h"

class wxQelFile : public QelFile {
public:
    // Opens `path` (UTF-8) in the given mode; new files get permissions 0666
    // less the process mask. kModeCreateNew fails when the name exists,
    // also as a symbolic link. The toolkit's own messages are suppressed. An
    // empty path opens nothing. Check IsOpen(): a stream that failed to open
    // fails every operation and must still be closed.
    wxQelFile(const char* path, int mode, uint32_t creatorCode = 0, uint32_t typeCode = 0);

    bool IsOpen() const { return m_file.IsOpened(); }
    int GetDescriptor() const { return m_file.fd(); }

    // Reads and writes move everything asked for unless the end of the file
    // or an error comes first.
    uint32_t Read(void* destination, uint32_t count) override;
    uint32_t Write(const void* source, uint32_t count) override;
    int64_t Tell() override;
    int64_t Seek(int64_t offset, int whence) override;

protected:
    void DoClose() override;
    // Maps the file's whole length; null for an empty file, a file opened
    // without read access, or when the system refuses.
    const void* DoMap() override;
    void DoUnmap() override;
    string DoGetFileName() override { return m_path; }

private:
    void* m_mapAddress = nullptr;
    size_t m_mapLength = 0;
    string m_path;
    wxFile m_file;
    // Recorded when the file is created; nothing on this platform reads them.
    bool m_bCreated = false;
    uint32_t m_creatorCode = 0;
    uint32_t m_typeCode = 0;
};

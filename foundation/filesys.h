// The base library's file-system interface: opening files as streams,
// existence tests, listing, removing, renaming, folders, times, whole-file
// copies and files read and written as lists of lines. The platform class
// supplies the primitive operations; copying, lines and sizes are built on
// them here. Paths are UTF-8.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/qelfile.h"
#include "foundation/qelstring.h"

// A moment in local time.
struct FileTime {
    int day = 0;   // 1-31
    int month = 0; // 0-11
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class FileSys {
public:
    // ListDir flags.
    static constexpr int kListRecursive = 1;
    static constexpr int kListFullPaths = 4;
    // WriteLines flags.
    static constexpr int kWriteAppend = 1;
    static constexpr int kWriteNoFinalEnding = 2;
    // Stored in a copy's cancel word to stop it.
    static constexpr int64_t kCancelCopy = -1;

    FileSys() = default;
    FileSys(const FileSys&) = delete;
    FileSys& operator=(const FileSys&) = delete;
    virtual ~FileSys() = default;

    virtual int GetKind() = 0;
    // Each answers an open stream or null; a stream is ended with Close().
    virtual QelFile* OpenCreate(const char* path, uint32_t creatorCode = 0, uint32_t typeCode = 0) = 0;
    // Creates a new file for writing; null when anything (a file, a folder,
    // a symbolic link, also a dangling one) has the name already, so that
    // a file of someone else's is never truncated or written through a
    // link.
    virtual QelFile* OpenCreateNew(const char* path, uint32_t creatorCode = 0, uint32_t typeCode = 0) = 0;
    // Every attempt, also a failed one, is noted in the access log.
    virtual QelFile* OpenRead(const char* path) = 0;
    virtual QelFile* OpenReadWrite(const char* path) = 0;
    virtual bool FileExists(const char* path) = 0;
    virtual bool DirExists(const char* path) = 0;
    // Appends the files (not folders, not hidden files) of the path's folder
    // whose names match the path's last part as a wildcard pattern (an empty
    // last part matches all). Returns the number appended.
    virtual int64_t ListDir(QelStringList& files, const char* path, int flags) = 0;
    virtual bool RemoveFile(const char* path) = 0;
    // Replaces an existing target.
    virtual bool RenameFile(const char* oldPath, const char* newPath) = 0;
    // Gives the file the new name in one step, replacing a file of that
    // name: the new name holds the old target or the whole file, never a
    // mixture. Never copies, so both names must be on one volume.
    virtual bool ReplaceFile(const char* oldPath, const char* newPath) = 0;
    virtual bool MakeDir(const char* path) = 0;

    // Copies the source from its position to its end into a new file at
    // `targetPath` in pieces of `bufferSize` bytes, through `buffer` or a
    // block of its own. The source's position is restored. `progress`, when
    // given, grows by each piece copied. `cancel`, when given, receives the
    // number of bytes to copy; another thread stops the copy by storing
    // kCancelCopy in it, which ends it after the current piece and leaves a
    // partial target. True when everything was copied.
    virtual bool CopyStream(QelFile* source, const char* targetPath, uint32_t bufferSize, void* buffer,
                            std::atomic<int64_t>* progress, std::atomic<int64_t>* cancel);
    virtual bool CopyFile(const char* sourcePath, const char* targetPath, uint32_t bufferSize, void* buffer,
                          std::atomic<int64_t>* progress, std::atomic<int64_t>* cancel);
    // All lines of the file appended (flags as QelFile::ReadLines); -1 when
    // the file does not open.
    virtual int64_t ReadLines(const char* path, QelStringList& lines, int flags);
    // Writes every line followed by the ending, into a new file or appended
    // to an existing one. True when every byte was written.
    virtual bool WriteLines(const char* path, const QelStringList& lines, int flags, int ending);
    // Any of the outputs may be null. The base cannot read times.
    virtual bool GetTimes(const char* path, FileTime* modified, FileTime* created, FileTime* accessed);
    virtual bool GetFileSize(const char* path, int64_t& size);
    // Creates the log empty and starts noting every file opened for reading.
    virtual bool StartAccessLog(const char* path);
    virtual void SetAccessLog(const char* path);
    // Appends the path to the log unless the log already names it (ASCII
    // letters compared without case).
    virtual void LogAccess(const char* path);

protected:
    string m_accessLog;
};

// The toolkit's file functions.
class wxQelFileSys : public FileSys {
public:
    int GetKind() override { return 3; }
    QelFile* OpenCreate(const char* path, uint32_t creatorCode = 0, uint32_t typeCode = 0) override;
    QelFile* OpenCreateNew(const char* path, uint32_t creatorCode = 0, uint32_t typeCode = 0) override;
    QelFile* OpenRead(const char* path) override;
    QelFile* OpenReadWrite(const char* path) override;
    bool FileExists(const char* path) override;
    bool DirExists(const char* path) override;
    int64_t ListDir(QelStringList& files, const char* path, int flags) override;
    bool RemoveFile(const char* path) override;
    bool RenameFile(const char* oldPath, const char* newPath) override;
    bool ReplaceFile(const char* oldPath, const char* newPath) override;
    bool MakeDir(const char* path) override;
    bool GetTimes(const char* path, FileTime* modified, FileTime* created, FileTime* accessed) override;

private:
    QelFile* Open(const char* path, int mode, uint32_t creatorCode, uint32_t typeCode);
};

// The platform file system, owned by the caller.
FileSys* CreateFileSys();
// Deletes it and clears the pointer.
void DeleteFileSys(FileSys** fileSys);

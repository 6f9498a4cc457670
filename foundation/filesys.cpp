#include "foundation/filesys.h"

#include <algorithm>
#include <cstdio>

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "foundation/filepath.h"
#include "foundation/memfile.h"
#include "foundation/memory.h"
#include "foundation/wxqelfile.h"

namespace {

// Writes of line files are split so that no piece exceeds a stream count.
constexpr uint64_t kLargestWrite = 1u << 30;

void ToFileTime(const wxDateTime& moment, FileTime* out)
{
    if (!out)
        return;
    out->day = moment.GetDay();
    out->month = static_cast<int>(moment.GetMonth());
    out->year = moment.GetYear();
    out->hour = moment.GetHour();
    out->minute = moment.GetMinute();
    out->second = moment.GetSecond();
    out->millisecond = moment.GetMillisecond();
}

} // namespace

// ---------------------------------------------------------------- FileSys

bool FileSys::CopyStream(QelFile* source, const char* targetPath, uint32_t bufferSize, void* buffer,
                         std::atomic<int64_t>* progress, std::atomic<int64_t>* cancel)
{
    if (!source)
        return false;
    QelFile* target = OpenCreate(targetPath);
    if (!target)
        return false;

    int64_t start = source->Tell();
    int64_t size = source->GetSize();
    if (start < 0 || size < 0) {
        target->Close();
        return false;
    }
    int64_t remaining = size > start ? size - start : 0;
    if (cancel) {
        // Publish the total unless a cancel arrived first; a plain store
        // could overwrite a cancel stored in between.
        int64_t seen = cancel->load();
        do {
            if (seen == kCancelCopy) {
                target->Close();
                return false;
            }
        } while (!cancel->compare_exchange_weak(seen, remaining));
    }
    if (remaining == 0) {
        target->Close();
        return true;
    }
    if (bufferSize == 0) {
        target->Close();
        return false;
    }

    void* ownBuffer = nullptr;
    if (!buffer) {
        ownBuffer = QelAlloc(bufferSize);
        if (!ownBuffer) {
            target->Close();
            return false;
        }
        buffer = ownBuffer;
    }

    while (remaining > 0 && !(cancel && cancel->load() == kCancelCopy)) {
        auto piece = static_cast<uint32_t>(std::min<int64_t>(bufferSize, remaining));
        uint32_t got = source->Read(buffer, piece);
        uint32_t put = got ? target->Write(buffer, got) : 0;
        remaining -= put;
        if (progress && put)
            progress->fetch_add(put);
        if (got != piece || put != got)
            break;
    }

    QelFree(ownBuffer);
    source->Seek(start, QelFile::kFromStart);
    target->Close();
    return remaining == 0;
}

bool FileSys::CopyFile(const char* sourcePath, const char* targetPath, uint32_t bufferSize, void* buffer,
                       std::atomic<int64_t>* progress, std::atomic<int64_t>* cancel)
{
    QelFile* source = OpenRead(sourcePath);
    if (!source)
        return false;
    bool copied = CopyStream(source, targetPath, bufferSize, buffer, progress, cancel);
    source->Close();
    return copied;
}

int64_t FileSys::ReadLines(const char* path, QelStringList& lines, int flags)
{
    QelFile* file = OpenRead(path);
    if (!file)
        return -1;
    QelFile* buffered = file->MakeBuffered();
    int64_t count = buffered->ReadLines(lines, -1, flags);
    buffered->Close();
    return count;
}

bool FileSys::WriteLines(const char* path, const QelStringList& lines, int flags, int ending)
{
    // The whole text is built in memory first so the file gets one write.
    MemFile* text = MemFile::CreateEmpty();
    bool complete = text->WriteLines(lines, 0, lines.Count(), ending, (flags & kWriteNoFinalEnding) == 0);
    if (!complete) {
        text->Close();
        return false;
    }

    QelFile* file;
    if (flags & kWriteAppend) {
        file = OpenReadWrite(path);
        if (file && file->Seek(0, QelFile::kFromEnd) < 0) {
            file->Close();
            file = nullptr;
        }
    } else {
        file = OpenCreate(path);
    }
    if (!file) {
        text->Close();
        return false;
    }

    auto size = static_cast<uint64_t>(text->GetSize());
    const auto* bytes = static_cast<const uint8_t*>(text->Map());
    uint64_t done = 0;
    while (done < size) {
        auto piece = static_cast<uint32_t>(std::min(size - done, kLargestWrite));
        uint32_t written = file->Write(bytes + done, piece);
        done += written;
        if (written != piece)
            break;
    }
    file->Close();
    text->Close();
    return done == size;
}

bool FileSys::GetTimes(const char*, FileTime*, FileTime*, FileTime*)
{
    return false;
}

bool FileSys::GetFileSize(const char* path, int64_t& size)
{
    QelFile* file = OpenRead(path);
    if (!file)
        return false;
    size = file->GetSize();
    file->Close();
    return size >= 0;
}

bool FileSys::StartAccessLog(const char* path)
{
    QelFile* log = OpenCreate(path);
    if (!log)
        return false;
    log->Close();
    SetAccessLog(path);
    return true;
}

void FileSys::SetAccessLog(const char* path)
{
    m_accessLog = path;
}

void FileSys::LogAccess(const char* path)
{
    if (m_accessLog.IsEmpty())
        return;
    QelFile* log = OpenReadWrite(m_accessLog);
    if (!log)
        return;
    while (!log->IsEof()) {
        int64_t before = log->Tell();
        string line = log->ReadLine();
        if (line.CompareNoCase(path) == 0) {
            log->Close();
            return;
        }
        if (log->Tell() <= before)
            break;
    }
    log->Seek(0, QelFile::kFromEnd);
    log->WriteLine(path, QelFile::kEndingCr);
    log->Close();
}

// ---------------------------------------------------------------- wxQelFileSys

QelFile* wxQelFileSys::Open(const char* path, int mode, uint32_t creatorCode, uint32_t typeCode)
{
    auto* file = new wxQelFile(path, mode, creatorCode, typeCode);
    if (!file->IsOpen()) {
        file->Close();
        return nullptr;
    }
    return file;
}

QelFile* wxQelFileSys::OpenCreate(const char* path, uint32_t creatorCode, uint32_t typeCode)
{
    return Open(path, QelFile::kModeCreate, creatorCode, typeCode);
}

QelFile* wxQelFileSys::OpenCreateNew(const char* path, uint32_t creatorCode, uint32_t typeCode)
{
    return Open(path, QelFile::kModeCreateNew, creatorCode, typeCode);
}

QelFile* wxQelFileSys::OpenRead(const char* path)
{
    QelFile* file = Open(path, QelFile::kModeRead, 0, 0);
    LogAccess(path);
    return file;
}

QelFile* wxQelFileSys::OpenReadWrite(const char* path)
{
    return Open(path, QelFile::kModeReadWrite, 0, 0);
}

bool wxQelFileSys::FileExists(const char* path)
{
    return wxFileExists(PathToWx(path));
}

bool wxQelFileSys::DirExists(const char* path)
{
    return wxDirExists(PathToWx(path));
}

int64_t wxQelFileSys::ListDir(QelStringList& files, const char* path, int flags)
{
    string whole(path);
    const char* text = whole.c_str();
    const char* slash = nullptr;
    for (const char* c = text; *c; ++c)
        if (*c == '/')
            slash = c;
    string folder = slash ? string(text, static_cast<size_t>(slash - text)) : string(".");
    if (folder.IsEmpty())
        folder = "/";
    string pattern = slash ? string(slash + 1) : whole;

    wxLogNull noMessages;
    wxString folderName = PathToWx(folder);
    if (!wxDir::Exists(folderName))
        return 0;
    wxArrayString found;
    int dirFlags = wxDIR_FILES | ((flags & kListRecursive) ? wxDIR_DIRS : 0);
    wxDir::GetAllFiles(folderName, &found, PathToWx(pattern), dirFlags);
    for (const wxString& name : found) {
        if (flags & kListFullPaths)
            files.Add(PathFromWx(name));
        else
            files.Add(PathFromWx(wxFileName(name).GetFullName()));
    }
    return static_cast<int64_t>(found.size());
}

bool wxQelFileSys::RemoveFile(const char* path)
{
    wxLogNull noMessages;
    return wxRemoveFile(PathToWx(path));
}

bool wxQelFileSys::RenameFile(const char* oldPath, const char* newPath)
{
    wxLogNull noMessages;
    return wxRenameFile(PathToWx(oldPath), PathToWx(newPath), true);
}

bool wxQelFileSys::ReplaceFile(const char* oldPath, const char* newPath)
{
    // The toolkit's rename falls back to copying, which would write into
    // the target in place.
    return std::rename(PathToWx(oldPath).fn_str(), PathToWx(newPath).fn_str()) == 0;
}

bool wxQelFileSys::MakeDir(const char* path)
{
    wxLogNull noMessages;
    return wxMkdir(PathToWx(path), 0777);
}

bool wxQelFileSys::GetTimes(const char* path, FileTime* modified, FileTime* created, FileTime* accessed)
{
    wxLogNull noMessages;
    wxDateTime accessTime, modifyTime, createTime;
    if (!wxFileName(PathToWx(path)).GetTimes(&accessTime, &modifyTime, &createTime))
        return false;
    if (!accessTime.IsValid() || !modifyTime.IsValid() || !createTime.IsValid())
        return false;
    ToFileTime(modifyTime, modified);
    ToFileTime(createTime, created);
    ToFileTime(accessTime, accessed);
    return true;
}

// ---------------------------------------------------------------- factory

FileSys* CreateFileSys()
{
    return new wxQelFileSys();
}

void DeleteFileSys(FileSys** fileSys)
{
    if (!fileSys)
        return;
    delete *fileSys;
    *fileSys = nullptr;
}

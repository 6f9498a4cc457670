// A file system for the tests of code that writes files: the platform's own,
// with faults injected as a plan says (creation or renaming refused, a disk
// that fills up, writes that report bytes the disk never kept), and a count
// of the calls that matter. The plan is shared with the test, which may
// change it while another thread writes.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/filesys.h"
#include "foundation/qelfile.h"

struct FaultPlan {
    std::atomic<bool> failCreateNew{false};
    std::atomic<bool> failReplace{false};
    std::atomic<bool> failRemove{false};
    // Bytes a created file takes in all before writes fall short (-1: no
    // limit), like a disk that fills up.
    std::atomic<int64_t> capacity{-1};
    // Bytes a created file keeps in all while its writes report every byte
    // (-1: no such fault).
    std::atomic<int64_t> silentCapacity{-1};
    std::atomic<int> createNewCalls{0};
    std::atomic<int> replaceCalls{0};
    std::atomic<int> removeCalls{0};
    std::atomic<int> shortWrites{0};

    // The paths of the files created new, in order.
    std::vector<std::string> Created() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_created;
    }
    void AddCreated(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_created.push_back(path);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_created;
};

// A file that writes through to another one, within the plan's capacities.
// Owns the other file and closes it with itself.
class FaultFile : public QelFile {
public:
    FaultFile(QelFile* inner, std::shared_ptr<FaultPlan> plan)
        : QelFile(inner->GetMode()), m_inner(inner), m_plan(std::move(plan))
    {
    }

    uint32_t Read(void* destination, uint32_t count) override { return m_inner->Read(destination, count); }
    uint32_t Write(const void* source, uint32_t count) override
    {
        const int64_t silent = m_plan->silentCapacity.load();
        const uint32_t allowed = Allowed(silent >= 0 ? silent : m_plan->capacity.load(), count);
        const uint32_t written = allowed > 0 ? m_inner->Write(source, allowed) : 0;
        m_stored += written;
        if (silent >= 0)
            return count;
        if (written < count)
            ++m_plan->shortWrites;
        return written;
    }
    int64_t Tell() override { return m_inner->Tell(); }
    int64_t GetSize() override { return m_inner->GetSize(); }
    int64_t Seek(int64_t offset, int whence) override { return m_inner->Seek(offset, whence); }

protected:
    void DoClose() override
    {
        m_inner->Close();
        delete this;
    }
    const void* DoMap() override { return m_inner->Map(); }
    void DoUnmap() override { m_inner->Unmap(); }
    string DoGetFileName() override { return m_inner->GetFileName(); }

private:
    // What a write of count bytes may still store (capacity -1: all).
    uint32_t Allowed(int64_t capacity, uint32_t count) const
    {
        if (capacity < 0)
            return count;
        const int64_t room = std::max<int64_t>(0, capacity - m_stored);
        return static_cast<uint32_t>(std::min<int64_t>(room, count));
    }

    QelFile* m_inner;
    std::shared_ptr<FaultPlan> m_plan;
    int64_t m_stored = 0;
};

class FaultFileSys : public FileSys {
public:
    explicit FaultFileSys(std::shared_ptr<FaultPlan> plan) : m_real(CreateFileSys()), m_plan(std::move(plan)) {}

    int GetKind() override { return m_real->GetKind(); }
    QelFile* OpenCreate(const char* path, uint32_t creator, uint32_t type) override
    {
        return m_real->OpenCreate(path, creator, type);
    }
    QelFile* OpenCreateNew(const char* path, uint32_t creator, uint32_t type) override
    {
        ++m_plan->createNewCalls;
        if (m_plan->failCreateNew)
            return nullptr;
        QelFile* file = m_real->OpenCreateNew(path, creator, type);
        if (!file)
            return nullptr;
        m_plan->AddCreated(path);
        return new FaultFile(file, m_plan);
    }
    QelFile* OpenRead(const char* path) override { return m_real->OpenRead(path); }
    QelFile* OpenReadWrite(const char* path) override { return m_real->OpenReadWrite(path); }
    bool FileExists(const char* path) override { return m_real->FileExists(path); }
    bool DirExists(const char* path) override { return m_real->DirExists(path); }
    int64_t ListDir(QelStringList& files, const char* path, int flags) override
    {
        return m_real->ListDir(files, path, flags);
    }
    bool RemoveFile(const char* path) override
    {
        ++m_plan->removeCalls;
        return !m_plan->failRemove && m_real->RemoveFile(path);
    }
    bool RenameFile(const char* from, const char* to) override
    {
        return !m_plan->failReplace && m_real->RenameFile(from, to);
    }
    bool ReplaceFile(const char* from, const char* to) override
    {
        ++m_plan->replaceCalls;
        return !m_plan->failReplace && m_real->ReplaceFile(from, to);
    }
    bool MakeDir(const char* path) override { return m_real->MakeDir(path); }

private:
    std::unique_ptr<FileSys> m_real;
    std::shared_ptr<FaultPlan> m_plan;
};

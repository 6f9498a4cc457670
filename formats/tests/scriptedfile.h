// A stream for writer tests: a memory stream whose writes are limited by a
// script (how many bytes each write may store), which records what was
// written and whether it was closed. The record outlives the stream, which
// Close deletes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/memfile.h"
#include "foundation/qelfile.h"

struct ScriptedFileLog {
    std::string bytes;      // everything stored, in order
    int writes = 0;         // calls of Write
    bool closed = false;
};

class ScriptedFile : public QelFile {
public:
    // Answers how many of `asked` bytes the write stores; `stored` is the
    // total stored before it. Without a script every byte is stored.
    using Script = std::function<uint32_t(uint32_t asked, uint64_t stored)>;

    ScriptedFile(ScriptedFileLog& log, Script script = nullptr)
        : QelFile(kModeCreate), m_log(log), m_script(std::move(script)), m_inner(MemFile::CreateEmpty())
    {
    }

    // Stores at most `capacity` bytes in all, like a disk that fills up.
    static Script FullAfter(uint64_t capacity)
    {
        return [capacity](uint32_t asked, uint64_t stored) -> uint32_t {
            uint64_t room = stored < capacity ? capacity - stored : 0;
            return static_cast<uint32_t>(asked < room ? asked : room);
        };
    }
    // Stores at most `piece` bytes per write.
    static Script PiecesOf(uint32_t piece)
    {
        return [piece](uint32_t asked, uint64_t) { return asked < piece ? asked : piece; };
    }

    uint32_t Read(void* destination, uint32_t count) override { return m_inner->Read(destination, count); }
    uint32_t Write(const void* source, uint32_t count) override
    {
        ++m_log.writes;
        uint32_t take = m_script ? m_script(count, m_log.bytes.size()) : count;
        if (take > count)
            take = count;
        uint32_t stored = m_inner->Write(source, take);
        m_log.bytes.append(static_cast<const char*>(source), stored);
        return stored;
    }
    int64_t Tell() override { return m_inner->Tell(); }
    int64_t Seek(int64_t offset, int whence) override { return m_inner->Seek(offset, whence); }

protected:
    void DoClose() override
    {
        m_log.closed = true;
        m_inner->Close();
        delete this;
    }
    const void* DoMap() override { return m_inner->Map(); }
    void DoUnmap() override { m_inner->Unmap(); }

private:
    ScriptedFileLog& m_log;
    Script m_script;
    MemFile* m_inner;
};

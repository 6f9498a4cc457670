// A stream for tests that passes everything to an inner memory stream and
// records what its user did: the reads (with their sizes), the mappings and
// whether it was closed. An optional hook runs before every read.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/memfile.h"
#include "foundation/qelfile.h"

struct ProbeLog {
    std::vector<uint32_t> reads;
    int maps = 0;
    int unmaps = 0;
    bool closed = false;
};

class ProbeFile : public QelFile {
public:
    // Takes over `inner`.
    ProbeFile(MemFile* inner, ProbeLog& log, bool mapFails = false)
        : QelFile(kModeReadWrite), m_inner(inner), m_log(log), m_bMapFails(mapFails)
    {
    }

    std::function<void(int readIndex)> beforeRead;

    uint32_t Read(void* destination, uint32_t count) override
    {
        if (beforeRead)
            beforeRead(static_cast<int>(m_log.reads.size()));
        m_log.reads.push_back(count);
        return m_inner->Read(destination, count);
    }
    uint32_t Write(const void* source, uint32_t count) override { return m_inner->Write(source, count); }
    int64_t Tell() override { return m_inner->Tell(); }
    int64_t Seek(int64_t offset, int whence) override { return m_inner->Seek(offset, whence); }
    // GetSize is left to the base class on purpose.

protected:
    void DoClose() override
    {
        m_log.closed = true;
        m_inner->Close();
        delete this;
    }
    const void* DoMap() override
    {
        ++m_log.maps;
        return m_bMapFails ? nullptr : m_inner->Map();
    }
    void DoUnmap() override
    {
        ++m_log.unmaps;
        m_inner->Unmap();
    }

private:
    MemFile* m_inner;
    ProbeLog& m_log;
    bool m_bMapFails;
};

// Memory streams in tests: one that holds a copy of given bytes, and the
// bytes a memory stream holds, read without moving it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/memfile.h"
#include "foundation/qelfile.h"

// A memory stream holding a copy of the bytes, at its start.
inline MemFile* MemFileWith(const void* bytes, size_t size)
{
    MemFile* file = MemFile::CreateEmpty();
    file->Write(bytes, static_cast<uint32_t>(size));
    file->Seek(0, QelFile::kFromStart);
    return file;
}

inline MemFile* MemFileWith(const std::string& bytes)
{
    return MemFileWith(bytes.data(), bytes.size());
}

// Everything the stream holds, whatever its position.
inline std::string MemFileContent(MemFile* file)
{
    const auto* data = static_cast<const char*>(file->Map());
    std::string bytes = data ? std::string(data, static_cast<size_t>(file->GetSize())) : std::string();
    file->Unmap();
    return bytes;
}

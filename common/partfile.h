// The file a save writes before the result takes its final name: "<final
// name>.part" in the same folder, created new (never truncating a file of
// someone else's, never through a symbolic link); when that name is taken,
// "<final name>.part-XXXXXX" with six random letters and digits. The
// finished part file replaces the final file in one rename, so the final
// name always holds either the old file or the whole new one. Only a part
// file this object created is ever removed.
#pragma once

#include <cstdint>

#include "foundation/qelfile.h"
#include "foundation/qelstring.h"

class FileSys;

class PartFile {
public:
    // Names tried with a random suffix after the plain part name.
    static constexpr int kUniqueAttempts = 64;

    // The plain part name of a final path.
    static string PartPathOf(const string& finalPath);

    // Creates the part file of the final path and returns its open stream;
    // null when no name could be created.
    QelFilePtr Create(FileSys& fileSys, const string& finalPath, uint32_t creatorCode, uint32_t typeCode);
    // The created file's path; empty while none was created.
    const string& GetPath() const { return m_path; }
    bool IsCreated() const { return m_bCreated; }

    // Renames the part file onto the final path, replacing a file of that
    // name in the same step. True when the part file now has that name.
    bool MoveTo(FileSys& fileSys, const string& finalPath);
    // Removes the part file when this object created it and it still
    // exists; true when no part file of ours is left.
    bool Remove(FileSys& fileSys);

private:
    string m_path;
    bool m_bCreated = false;
};

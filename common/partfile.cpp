#include "common/partfile.h"

#include <random>

#include "foundation/filesys.h"

namespace {

constexpr const char kPartSuffix[] = ".part";
constexpr const char kUniqueSeparator[] = "-";
constexpr int kUniqueLetters = 6;
constexpr const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

string RandomLetters(std::mt19937& random)
{
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(kLetters)) - 2);
    string text;
    for (int i = 0; i < kUniqueLetters; ++i)
        text += kLetters[pick(random)];
    return text;
}

} // namespace

string PartFile::PartPathOf(const string& finalPath)
{
    return finalPath + kPartSuffix;
}

QelFilePtr PartFile::Create(FileSys& fileSys, const string& finalPath, uint32_t creatorCode, uint32_t typeCode)
{
    m_path = string();
    m_bCreated = false;
    const string plain = PartPathOf(finalPath);
    QelFilePtr file(fileSys.OpenCreateNew(plain, creatorCode, typeCode));
    if (file) {
        m_path = plain;
        m_bCreated = true;
        return file;
    }
    // The plain name is taken (by a file of the user's, an interrupted
    // save, a link) or cannot be made; a free name beside it is tried,
    // and a folder that takes no file refuses every one of them.
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
        const string candidate = plain + kUniqueSeparator + RandomLetters(random);
        file.reset(fileSys.OpenCreateNew(candidate, creatorCode, typeCode));
        if (file) {
            m_path = candidate;
            m_bCreated = true;
            return file;
        }
    }
    return nullptr;
}

bool PartFile::MoveTo(FileSys& fileSys, const string& finalPath)
{
    if (!m_bCreated)
        return false;
    if (!fileSys.ReplaceFile(m_path, finalPath))
        return false;
    m_bCreated = false;
    return true;
}

bool PartFile::Remove(FileSys& fileSys)
{
    if (!m_bCreated)
        return true;
    if (fileSys.FileExists(m_path) && !fileSys.RemoveFile(m_path))
        return false;
    m_bCreated = false;
    return true;
}

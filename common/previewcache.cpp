/*
 * Keeps copies of finished image rows in a list ordered by last use and hands them back for a
 * matching key. Store reads rows through an accessor into a buffer the entry owns and puts that
 * entry at the front; Restore looks it up and writes the rows out again. Both stop at the first
 * row that fails, so what they keep or return is an unbroken run from the top row.
 */
#include "common/previewcache.h"

#include <algorithm>
#include <new>

#include "common/imageaccessor.h"

namespace {

// The same layout: equal predefined index, or equal code for formats
// described by their code.
bool SameFormat(const PixelFormat& a, const PixelFormat& b)
{
    return a.GetIndex() == b.GetIndex() && a.GetCode() == b.GetCode();
}

} // namespace

PreviewCache::PreviewCache() = default;

PreviewCache::~PreviewCache() = default;

int PreviewCache::Restore(ImageAccessor& destination, const IntRect& target, uint32_t key)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [key](const std::unique_ptr<CacheImage>& entry) { return entry->key == key; });
    if (found == m_entries.end())
        return 0;
    // Entries before the match move back by one in order: A B C with C found becomes C A B. This
    // precedes the checks, so a refused entry also counts as just used.
    std::rotate(m_entries.begin(), found, found + 1);
    const CacheImage& entry = *m_entries.front();
    if (entry.rows <= 0 || !entry.pixels)
        return 0;
    if (!SameFormat(entry.format, destination.GetPixelFormat()) || entry.width != target.width ||
        entry.rows > target.height)
        return 0;
    // Summed in 64 bits, as x plus width can exceed the int range.
    const int64_t right = static_cast<int64_t>(target.x) + entry.width;
    const int64_t bottom = static_cast<int64_t>(target.y) + entry.rows;
    if (target.x < 0 || target.y < 0 || right > destination.GetWidth() || bottom > destination.GetHeight())
        return 0;

    int restored = 0;
    for (int i = 0; i < entry.rows; ++i) {
        const uint8_t* row = entry.pixels.get() + static_cast<size_t>(i) * static_cast<size_t>(entry.bytesPerRow);
        if (!destination.WriteRow(target.x, target.y + i, entry.width, row, &entry))
            break;
        ++restored;
    }
    return restored;
}

void PreviewCache::Store(ImageAccessor& source, const IntRect& rect, uint32_t key)
{
    if (rect.height <= 0)
        return;
    // Removed before the size check, so that replacing a key in a full cache evicts no other key.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [key](const std::unique_ptr<CacheImage>& entry) { return entry->key == key; }),
                    m_entries.end());
    if (m_entries.size() >= static_cast<size_t>(kMaxEntries))
        m_entries.pop_back();

    auto entry = std::make_unique<CacheImage>();
    entry->key = key;
    entry->width = std::max(rect.width, 0);
    entry->format = source.GetPixelFormat();
    const int64_t bytesPerRow = static_cast<int64_t>(entry->width) * source.GetBytesPerPixel();
    // Otherwise pixels stays null and the entry goes in with 0 rows, for which Restore returns 0.
    if (bytesPerRow > 0 && bytesPerRow <= INT32_MAX) {
        entry->bytesPerRow = static_cast<int>(bytesPerRow);
        const size_t size = static_cast<size_t>(bytesPerRow) * static_cast<size_t>(rect.height);
        entry->pixels.reset(new (std::nothrow) uint8_t[size]);
    }
    if (entry->pixels) {
        entry->rows = rect.height;
        for (int i = 0; i < rect.height; ++i) {
            uint8_t* row = entry->pixels.get() + static_cast<size_t>(i) * static_cast<size_t>(entry->bytesPerRow);
            if (!source.ReadRow(rect.x, rect.y + i, entry->width, row, entry.get())) {
                // Row i failed, so only rows 0 to i - 1 count.
                entry->rows = i;
                break;
            }
        }
    }
    m_entries.insert(m_entries.begin(), std::move(entry));
}

void PreviewCache::Clear()
{
    m_entries.clear();
}

std::vector<uint32_t> PreviewCache::GetKeys() const
{
    std::vector<uint32_t> keys;
    keys.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        keys.push_back(entry->key);
    return keys;
}

#include "formats/metadata/tiffgroupencoder.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTagInteroperability = 0xA005;

struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> value;
};

uint32_t TypeSize(uint16_t type)
{
    switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
        return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
        return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
        return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
        return 8;
    default:
        return 0;
    }
}

// Entries whose values are offsets to data elsewhere in the source file:
// sub-directory pointers and the thumbnail's image data.
bool IsPointerTag(const std::string& group, uint16_t tag)
{
    if (tag == 0x8769 || tag == 0x8825 || tag == kTagInteroperability || tag == 0x014A)
        return true;
    return group == "Thumbnail" && (tag == 0x0111 || tag == 0x0117 || tag == 0x0201 || tag == 0x0202);
}

void Store(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes, Exiv2::ByteOrder order)
{
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (order == Exiv2::bigEndian ? bytes - 1 - i : i);
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> shift);
    }
}

// The entries of one directory, in ascending tag order, the first of each
// tag kept.
std::vector<TiffEntry> BuildDirectory(const std::vector<const Exiv2::Exifdatum*>& entries, const char* group,
                                      Exiv2::ByteOrder order)
{
    std::vector<TiffEntry> directory;
    for (const Exiv2::Exifdatum* datum : entries) {
        if (!datum || datum->groupName() != group)
            continue;
        const uint16_t tag = datum->tag();
        // A comment value is stored as the undefined bytes of its charset
        // and text; any other type beyond the TIFF ones cannot be stored.
        const int typeId = datum->typeId();
        const uint16_t type =
            typeId == Exiv2::comment ? 7 : (typeId >= 1 && typeId <= 12 ? static_cast<uint16_t>(typeId) : 0);
        const uint32_t unit = TypeSize(type);
        const long size = datum->size();
        const long count = typeId == Exiv2::comment ? size : datum->count();
        if (unit == 0 || IsPointerTag(group, tag) || size <= 0 || count <= 0 || size > 0x7FFFFFFF ||
            static_cast<uint64_t>(count) * unit != static_cast<uint64_t>(size))
            continue;
        TiffEntry entry;
        entry.tag = tag;
        entry.type = type;
        entry.count = static_cast<uint32_t>(count);
        entry.value.assign(static_cast<size_t>(size), 0);
        if (datum->copy(entry.value.data(), order) != size)
            continue;
        directory.push_back(std::move(entry));
    }
    std::stable_sort(directory.begin(), directory.end(),
                     [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    directory.erase(std::unique(directory.begin(), directory.end(),
                                [](const TiffEntry& a, const TiffEntry& b) { return a.tag == b.tag; }),
                    directory.end());
    return directory;
}

// Bytes of the directory with its values, the values word-aligned after
// the next-directory field.
uint64_t DirectorySize(const std::vector<TiffEntry>& directory)
{
    uint64_t size = 2 + 12 * static_cast<uint64_t>(directory.size()) + 4;
    for (const TiffEntry& entry : directory) {
        if (entry.value.size() > 4)
            size += (entry.value.size() + 1) & ~static_cast<uint64_t>(1);
    }
    return size;
}

// Appends the directory, which lies at `start` in the file.
void AppendDirectory(std::vector<uint8_t>& out, const std::vector<TiffEntry>& directory, uint64_t start,
                     Exiv2::ByteOrder order)
{
    const size_t base = out.size();
    out.resize(base + static_cast<size_t>(DirectorySize(directory)), 0);
    Store(out, base, static_cast<uint32_t>(directory.size()), 2, order);
    size_t entryAt = base + 2;
    size_t valueAt = base + 2 + 12 * directory.size() + 4;
    for (const TiffEntry& entry : directory) {
        Store(out, entryAt, entry.tag, 2, order);
        Store(out, entryAt + 2, entry.type, 2, order);
        Store(out, entryAt + 4, entry.count, 4, order);
        if (entry.value.size() <= 4) {
            std::copy(entry.value.begin(), entry.value.end(), out.begin() + static_cast<long>(entryAt + 8));
        } else {
            Store(out, entryAt + 8, static_cast<uint32_t>(start + (valueAt - base)), 4, order);
            std::copy(entry.value.begin(), entry.value.end(), out.begin() + static_cast<long>(valueAt));
            valueAt += (entry.value.size() + 1) & ~static_cast<size_t>(1);
        }
        entryAt += 12;
    }
    // The next-directory field stays 0: these directories end their chains.
}

} // namespace

std::vector<const Exiv2::Exifdatum*> SelectExifGroup(const Exiv2::ExifData& exif, TiffGroup group)
{
    std::vector<const Exiv2::Exifdatum*> selected;
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string name = datum.groupName();
        bool wanted = false;
        switch (group) {
        case TiffGroup::Exif:
            wanted = name == "Photo" || name == "Iop";
            break;
        case TiffGroup::Gps:
            wanted = name == "GPSInfo";
            break;
        case TiffGroup::Ifd1:
            wanted = name == "Thumbnail";
            break;
        }
        if (wanted)
            selected.push_back(&datum);
    }
    return selected;
}

std::vector<uint8_t> EncodeTiffGroup(const std::vector<const Exiv2::Exifdatum*>& entries, TiffGroup group,
                                     uint32_t start, Exiv2::ByteOrder byteOrder)
{
    const char* name = group == TiffGroup::Exif ? "Photo" : group == TiffGroup::Gps ? "GPSInfo" : "Thumbnail";
    std::vector<TiffEntry> first = BuildDirectory(entries, name, byteOrder);
    std::vector<TiffEntry> interoperability;
    if (group == TiffGroup::Exif)
        interoperability = BuildDirectory(entries, "Iop", byteOrder);
    if (!interoperability.empty()) {
        TiffEntry link;
        link.tag = kTagInteroperability;
        link.type = kTypeLong;
        link.count = 1;
        link.value.assign(4, 0);
        auto position = std::lower_bound(first.begin(), first.end(), link.tag,
                                         [](const TiffEntry& e, uint16_t tag) { return e.tag < tag; });
        first.insert(position, std::move(link));
    }
    if (first.empty() || start % 2 != 0)
        return {};

    const uint64_t firstSize = DirectorySize(first);
    const uint64_t secondStart = static_cast<uint64_t>(start) + firstSize;
    const uint64_t total = firstSize + (interoperability.empty() ? 0 : DirectorySize(interoperability));
    if (static_cast<uint64_t>(start) + total > 0xFFFFFFFFull)
        return {};
    if (!interoperability.empty()) {
        for (TiffEntry& entry : first) {
            if (entry.tag == kTagInteroperability)
                Store(entry.value, 0, static_cast<uint32_t>(secondStart), 4, byteOrder);
        }
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    AppendDirectory(out, first, start, byteOrder);
    if (!interoperability.empty())
        AppendDirectory(out, interoperability, secondStart, byteOrder);
    return out;
}

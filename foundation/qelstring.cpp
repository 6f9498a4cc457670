/*
 * Keeps text in heap buffers that grow in 256-byte steps, and lists of such strings in one raw
 * array. A string consists of data_ and capacity_ alone, so its length follows from the
 * terminating NUL, and writes of new text go through Reserve and then put the terminator back.
 * Editing functions such as Mid, Trim and Replace return new strings, whereas the Append family,
 * SetNumber and SplitOff change the object. QelStringList relies on the two-field layout to move
 * its items as plain bytes. Growing either type can move its memory, which invalidates pointers
 * and references into it.
 */
#include "foundation/qelstring.h"

#include <cstring>
#include <new>
#include <utility>

#include "foundation/memory.h"

namespace {

// Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through unaltered.
inline char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// A null set contains nothing, and the terminator is not a member of any set, so searching for NUL
// gives false.
bool InSet(const char* set, char c)
{
    if (!set)
        return false;
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

} // namespace

size_t QelStrLen(const char* text)
{
    return text ? std::strlen(text) : 0;
}

// Bytes compare as signed values, unlike strcmp: 0x80 and above sort before all ASCII characters,
// so a word starting with byte 0xC3 comes before "a". Null counts as empty text.
int QelStrCmp(const char* a, const char* b)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (;; ++a, ++b) {
        signed char ca = static_cast<signed char>(*a);
        signed char cb = static_cast<signed char>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

bool QelStrEqualN(const char* a, const char* b, size_t n, bool exact)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (size_t i = 0; i < n; ++i) {
        char ca = a[i];
        char cb = b[i];
        if (!exact) {
            ca = LowerAscii(ca);
            cb = LowerAscii(cb);
        }
        if (ca != cb)
            return false;
        // Both texts end here together, so they are equal and the bytes after the terminators must
        // not be read. If only one ends, the comparison above has already failed.
        if (ca == 0)
            return true;
    }
    return true;
}

// Decodes one character and moves the cursor past it, or returns -1 for a malformed sequence. At
// the terminator it returns 0 and steps beyond it, so a loop has to test for the end first, as
// IsValidUtf8 does. Sequences of up to six bytes are accepted, the range AppendUtf8 writes. Their
// 31 bits fit a positive int32_t, which keeps -1 distinct.
int32_t Utf8Decode(const char*& cursor)
{
    auto lead = static_cast<uint8_t>(*cursor);
    if (lead < 0x80) {
        ++cursor;
        return lead;
    }
    int ones = 0;
    // The number of leading one bits is the length of the sequence: 0xE2 is 11100010, so three
    // bytes.
    while (ones < 8 && (lead & (0x80 >> ones)))
        ++ones;
    // A single one bit marks a continuation byte without its lead, and seven or eight mark no lead
    // byte at all. Only this byte is skipped, so decoding can resume at the next one.
    if (ones < 2 || ones > 6) {
        ++cursor;
        return -1;
    }
    // Drops the length marker. For E2 82 AC the mask 0x0F leaves 2, and the two following bytes
    // extend it to 0x82 and then 0x20AC.
    int32_t value = lead & (0xFF >> (ones + 1));
    ++cursor;
    for (int i = 1; i < ones; ++i) {
        auto c = static_cast<uint8_t>(*cursor);
        if (c < 0x80 || c > 0xBF) {
            // A NUL stays under the cursor so that the caller sees the end.
            if (c != 0)
                ++cursor;
            return -1;
        }
        value = (value << 6) | (c & 0x3F);
        ++cursor;
    }
    return value;
}

bool IsValidUtf8(const char* text)
{
    if (!text)
        return true;
    while (*text)
        if (Utf8Decode(text) == -1)
            return false;
    return true;
}

// ---------------------------------------------------------------- string

string::string()
{
    Assign("", 0);
}

string::string(const string& other)
{
    Assign(other.c_str(), other.Length());
}

string::string(string&& other) noexcept : data_(other.data_), capacity_(other.capacity_)
{
    // The source is left without a buffer, and Reserve gives it a new one at its next assignment.
    other.data_ = nullptr;
    other.capacity_ = 0;
}

string::string(const char* text, size_t length)
{
    if (!text)
        text = "";
    size_t n = 0;
    if (length == kWholeText)
        n = std::strlen(text);
    else
        while (n < length && text[n])
            ++n;
    Assign(text, n);
}

string::string(int32_t value)
{
    SetNumber(value);
}

string::string(uint64_t value, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[17];
    int pos = 16;
    buffer[pos] = 0;
    // Runs at least once, so 0 becomes "0". Digits are filled in from the end of the buffer
    // without leading zeros: 255 gives "ff".
    do {
        buffer[--pos] = digits[value & 15];
        value >>= 4;
    } while (value);
    Assign(buffer + pos, static_cast<size_t>(16 - pos));
}

string::~string()
{
    Free();
}

void string::Free()
{
    QelFree(data_);
    data_ = nullptr;
    capacity_ = 0;
}

// Makes room for n characters plus the terminator and keeps the present text. An existing buffer
// is not shrunk.
void string::Reserve(size_t n)
{
    if (data_ && capacity_ >= n + 1)
        return;
    // This rounds n + 1 up to a multiple of 256: 255 characters need 256 bytes, 256 characters
    // need 512.
    size_t capacity = (n + 256) & ~static_cast<size_t>(255);
    auto* block = static_cast<char*>(QelAlloc(capacity));
    // Thrown before anything is changed, so the string keeps its old text.
    if (!block)
        throw std::bad_alloc();
    if (data_) {
        std::memcpy(block, data_, std::strlen(data_) + 1);
        QelFree(data_);
    } else {
        block[0] = 0;
    }
    data_ = block;
    capacity_ = capacity;
}

void string::Assign(const char* text, size_t length)
{
    // Catches assignments such as a string set to its own tail, where the source and the target
    // overlap.
    if (data_ && text >= data_ && text < data_ + capacity_) {
        // The text lives in our own buffer: it is never longer than what is
        // there, so the buffer is kept and the bytes moved.
        std::memmove(data_, text, length);
        data_[length] = 0;
        return;
    }
    Reserve(length);
    if (length)
        std::memcpy(data_, text, length);
    data_[length] = 0;
}

string& string::operator=(const char* text)
{
    if (!text)
        text = "";
    Assign(text, std::strlen(text));
    return *this;
}

string& string::operator=(const string& other)
{
    if (this != &other)
        Assign(other.c_str(), other.Length());
    return *this;
}

string& string::operator=(string&& other) noexcept
{
    if (this != &other) {
        Free();
        data_ = other.data_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.capacity_ = 0;
    }
    return *this;
}

string& string::Append(char c)
{
    size_t length = Length();
    Reserve(length + 1);
    data_[length] = c;
    data_[length + 1] = 0;
    return *this;
}

string& string::Append(const char* text)
{
    if (!text || !*text)
        return *this;
    return Append(text, std::strlen(text));
}

string& string::Append(const char* text, size_t length)
{
    if (!text || length == 0)
        return *this;
    size_t current = Length();
    // The text may be part of our own buffer, which Reserve can move.
    ptrdiff_t inside = -1;
    // The offset is noted before Reserve runs, because the old address is useless once the buffer
    // has moved.
    if (data_ && text >= data_ && text < data_ + capacity_)
        inside = text - data_;
    Reserve(current + length);
    const char* source = inside >= 0 ? data_ + inside : text;
    std::memmove(data_ + current, source, length);
    data_[current + length] = 0;
    return *this;
}

// Returns the number of bytes appended, or 0 with the string unchanged when the value needs more
// than 31 bits.
int string::AppendUtf8(uint32_t codePoint)
{
    // The longest form, six bytes, carries 31 bits.
    if (codePoint >= 0x80000000u)
        return 0;
    if (codePoint < 0x80) {
        Append(static_cast<char>(codePoint));
        return 1;
    }
    int highest = 31;
    while (!(codePoint & (1u << highest)))
        --highest;
    // Beyond ASCII, each further byte adds five usable bits. The highest bit of 0x20AC is 13, so
    // (13 + 4) / 5 = 3 bytes. Bits 7 to 10 give 2 bytes and bits 16 to 20 give 4.
    int bytes = (highest + 4) / 5;
    static const uint8_t kLead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    char buffer[7];
    // The lead byte takes the topmost bits and each following byte takes six more: 0x20AC becomes
    // 0xE2, 0x82, 0xAC.
    buffer[0] = static_cast<char>(kLead[bytes] | (codePoint >> (6 * (bytes - 1))));
    for (int i = 1; i < bytes; ++i)
        buffer[i] = static_cast<char>(0x80 | ((codePoint >> (6 * (bytes - 1 - i))) & 0x3F));
    Append(buffer, static_cast<size_t>(bytes));
    return bytes;
}

void string::SetNumber(int32_t value)
{
    SetNumber(static_cast<int64_t>(value));
}

void string::SetNumber(int64_t value)
{
    // The longest result, a minus sign with 19 digits and the terminator, takes 21 bytes.
    char buffer[24];
    int pos = 23;
    buffer[pos] = 0;
    // Negate in unsigned arithmetic so that the smallest value works.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        buffer[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        buffer[--pos] = '-';
    Assign(buffer + pos, static_cast<size_t>(23 - pos));
}

string& string::AppendNumber(int32_t value)
{
    string number(value);
    return Append(number.c_str());
}

bool string::operator==(char c) const
{
    char text[2] = {c, 0};
    return QelStrCmp(c_str(), text) == 0;
}

// Orders like QelStrCmp, but with ASCII letters folded to lower case. Characters between the two
// letter ranges, such as '_', therefore sort before all letters.
int string::CompareNoCase(const char* text) const
{
    if (!text || !*text)
        return IsEmpty() ? 0 : 1;
    const char* a = c_str();
    for (;; ++a, ++text) {
        signed char ca = static_cast<signed char>(LowerAscii(*a));
        signed char cb = static_cast<signed char>(LowerAscii(*text));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

int string::FindChar(char c, int start) const
{
    if (start < 0)
        start = 0;
    int length = static_cast<int>(Length());
    if (start > length)
        return -1;
    // Searching for NUL finds the terminator, whose position is the length.
    if (c == 0)
        return length;
    const char* p = std::strchr(c_str() + start, c);
    return p ? static_cast<int>(p - c_str()) : -1;
}

int string::Find(const char* text, int start, bool exact) const
{
    // Empty text is not found anywhere, not even at position 0.
    if (!text || !*text)
        return -1;
    if (start < 0)
        start = 0;
    int length = static_cast<int>(Length());
    int textLength = static_cast<int>(std::strlen(text));
    const char* s = c_str();
    // Requires the whole text to fit before the end, so a start beyond the string gives -1 without
    // a comparison.
    for (int i = start; i + textLength <= length; ++i)
        if (QelStrEqualN(s + i, text, static_cast<size_t>(textLength), exact))
            return i;
    return -1;
}

// Counts how many characters in a row, from start on, belong to the set. It is 0 when the first
// one does not or when start is past the end.
int string::SpanIncluding(const char* set, int start) const
{
    if (start < 0)
        start = 0;
    int length = static_cast<int>(Length());
    int count = 0;
    for (int i = start; i < length && InSet(set, data_[i]); ++i)
        ++count;
    return count;
}

int string::SpanIncludingAtEnd(const char* set) const
{
    int count = 0;
    for (int i = static_cast<int>(Length()) - 1; i >= 0 && InSet(set, data_[i]); --i)
        ++count;
    return count;
}

string string::Left(int n) const
{
    int length = static_cast<int>(Length());
    if (n <= 0)
        return string();
    if (n >= length)
        return *this;
    return string(c_str(), static_cast<size_t>(n));
}

string string::Right(int n) const
{
    int length = static_cast<int>(Length());
    if (n <= 0)
        return string();
    if (n >= length)
        return *this;
    // The tail already ends at this string's terminator, so no length is needed.
    return string(c_str() + length - n);
}

string string::Mid(int start, int n) const
{
    if (start < 0) {
        // A negative start uses up part of the count: Mid(-2, 5) returns the first 3 characters.
        n += start;
        start = 0;
    }
    int length = static_cast<int>(Length());
    if (n <= 0 || start >= length)
        return string();
    if (n > length - start)
        n = length - start;
    return string(c_str() + start, static_cast<size_t>(n));
}

string string::DropRight(int n) const
{
    // Dropping the whole length or more passes Left a count of 0 or less, which gives an empty
    // string.
    return Left(static_cast<int>(Length()) - n);
}

string string::TrimLeft(const char* set) const
{
    return string(c_str() + SpanIncluding(set, 0));
}

string string::TrimRight(const char* set) const
{
    return Left(static_cast<int>(Length()) - SpanIncludingAtEnd(set));
}

// Removes spaces and tabs only. Line breaks at either end stay.
string string::Trim() const
{
    return TrimLeft(" \t").TrimRight(" \t");
}

// Repeats the fill text from its beginning until the width is reached: "7" padded with "ab" to
// width 4 gives "aba7". Without fill text a short string comes back unchanged. With cut, a longer
// string keeps its last width characters.
string string::PadLeft(const char* fill, int width, bool cut) const
{
    int length = static_cast<int>(Length());
    if (length < width && fill && *fill) {
        size_t fillLength = std::strlen(fill);
        string result;
        // Reserving the full width first spares the loop repeated reallocations.
        result.Reserve(static_cast<size_t>(width));
        for (int i = 0; i < width - length; ++i)
            result.Append(fill[static_cast<size_t>(i) % fillLength]);
        result.Append(c_str());
        return result;
    }
    return cut ? Right(width) : *this;
}

string string::PadRight(const char* fill, int width, bool cut) const
{
    int length = static_cast<int>(Length());
    if (length < width && fill && *fill) {
        size_t fillLength = std::strlen(fill);
        string result(*this);
        result.Reserve(static_cast<size_t>(width));
        for (int i = 0; i < width - length; ++i)
            result.Append(fill[static_cast<size_t>(i) % fillLength]);
        return result;
    }
    return cut ? Left(width) : *this;
}

// Swaps single bytes from both ends toward the middle, so it suits text whose characters take one
// byte each.
string string::Reversed() const
{
    string result(*this);
    size_t length = result.Length();
    for (size_t i = 0; i < length / 2; ++i) {
        char t = result.data_[i];
        result.data_[i] = result.data_[length - 1 - i];
        result.data_[length - 1 - i] = t;
    }
    return result;
}

string string::Lower() const
{
    string result(*this);
    for (char* p = result.data_; *p; ++p)
        *p = LowerAscii(*p);
    return result;
}

string string::Upper() const
{
    string result(*this);
    for (char* p = result.data_; *p; ++p)
        *p = UpperAscii(*p);
    return result;
}

// Scans from left to right and does not look at inserted text again: replacing "aa" by "b" in
// "aaa" gives "ba". Null or empty new text deletes the matches.
string string::Replace(const char* oldText, const char* newText, bool exact) const
{
    if (!oldText || !*oldText)
        return *this;
    size_t oldLength = std::strlen(oldText);
    string result;
    const char* s = c_str();
    size_t length = std::strlen(s);
    size_t i = 0;
    while (i < length) {
        if (i + oldLength <= length && QelStrEqualN(s + i, oldText, oldLength, exact)) {
            result.Append(newText);
            i += oldLength;
        } else {
            result.Append(s[i]);
            ++i;
        }
    }
    return result;
}

// Cuts the string at the first separator outside all pairs and drops that separator. With
// separator "," and pairs "()", "a(b,c),d" splits into "a(b,c)" and "d". Normally the object keeps
// the first part and the second is returned; kSplitKeepAfter swaps the roles, so repeated calls
// take one field after another from the front.
string string::SplitOff(const char* separators, const char* pairs, int flags)
{
    const char* s = c_str();
    size_t length = std::strlen(s);
    // Pairs are listed as opener and closer side by side. An odd character at the end is ignored.
    size_t pairCount = pairs ? std::strlen(pairs) / 2 : 0;
    const bool doubledIsLiteral = (flags & kSplitDoubledIsLiteral) != 0;

    // Closing characters still expected, innermost last.
    string expected;
    string before;
    size_t split = length;
    for (size_t i = 0; i < length; ++i) {
        char c = s[i];
        size_t open = expected.Length();
        // The closer is tested before the openers, otherwise a pair of two equal characters, such
        // as quotes, would open again instead of closing.
        if (open > 0 && c == expected[open - 1]) {
            // Writing a NUL over the last character removes it from the stack, since the length
            // goes by the terminator.
            expected[open - 1] = 0;
            before.Append(c);
            continue;
        }
        bool opened = false;
        for (size_t p = 0; p < pairCount; ++p) {
            if (pairs[2 * p] == c) {
                expected.Append(pairs[2 * p + 1]);
                opened = true;
                break;
            }
        }
        if (opened) {
            before.Append(c);
            continue;
        }
        // Separators count only while no pair is open, so after an opener that is not closed the
        // rest of the text stays in one piece.
        if (open == 0 && InSet(separators, c)) {
            // A doubled separator stands for one ordinary character: "a,,b,c" gives "a,b" and "c".
            if (doubledIsLiteral && i + 1 < length && s[i + 1] == c) {
                before.Append(c);
                ++i;
                continue;
            }
            split = i;
            break;
        }
        before.Append(c);
    }

    string after;
    // Copied out before the object is assigned below, because s points into the buffer which that
    // assignment overwrites. Without a separator this part stays empty.
    if (split < length)
        after = string(s + split + 1);
    if (flags & kSplitKeepAfter) {
        *this = after;
        return before;
    }
    *this = before;
    return after;
}

string operator+(const string& a, int value)
{
    string result(a);
    result.AppendNumber(value);
    return result;
}

string operator+(const char* a, const string& b)
{
    string result(a);
    result.Append(b.c_str());
    return result;
}

string operator+(const string& a, const string& b)
{
    string result(a);
    result.Append(b.c_str());
    return result;
}

// Null b adds nothing, as Append ignores it.
string operator+(const string& a, const char* b)
{
    string result(a);
    result.Append(b);
    return result;
}

// ---------------------------------------------------------- QelStringList

QelStringList::QelStringList(const QelStringList& other)
{
    *this = other;
}

// Copies the text of each item, so the lists share no buffers. The self-assignment test is
// essential, because Clear would destroy the source.
QelStringList& QelStringList::operator=(const QelStringList& other)
{
    if (this == &other)
        return *this;
    Clear();
    Reserve(other.count_);
    for (uint64_t i = 0; i < other.count_; ++i)
        Add(other.items_[i].c_str());
    return *this;
}

QelStringList::~QelStringList()
{
    // The array is raw memory from QelAlloc, so the strings must be destroyed one by one before it
    // is freed.
    Clear();
    QelFree(items_);
}

void QelStringList::Reserve(uint64_t n)
{
    if (capacity_ >= n)
        return;
    // Rounds up to a multiple of 256 items, so 1 to 256 give 256 and 257 gives 512.
    uint64_t capacity = (n + 255) & ~static_cast<uint64_t>(255);
    // Close to the largest uint64_t the rounding wraps to a smaller number, which the first test
    // catches. The second keeps the byte count within size_t.
    if (capacity < n || capacity > SIZE_MAX / sizeof(string))
        throw std::bad_alloc();
    auto* items = static_cast<string*>(QelAlloc(static_cast<size_t>(capacity) * sizeof(string)));
    if (!items)
        throw std::bad_alloc();
    // A string is its data pointer and capacity; moving the two fields
    // moves the string.
    if (count_)
        std::memcpy(static_cast<void*>(items), static_cast<const void*>(items_),
                    static_cast<size_t>(count_) * sizeof(string));
    // Freed without running destructors, since the text buffers now belong to the copied items.
    QelFree(items_);
    items_ = items;
    capacity_ = capacity;
}

void QelStringList::AddEmpty(uint64_t n)
{
    // Room for all n is made at once, so the items do not move during the loop.
    Reserve(count_ + n);
    for (uint64_t i = 0; i < n; ++i)
        new (&items_[count_++]) string();
}

// The returned reference holds until the list grows, or until this item or one before it is
// removed.
string& QelStringList::Add(const char* text)
{
    // The text may be an item of this list, which Reserve can move.
    string copy(text);
    Reserve(count_ + 1);
    string* item = new (&items_[count_]) string(std::move(copy));
    ++count_;
    return *item;
}

// Linear search from start, giving -1 when nothing matches. Both comparisons treat null as empty
// text, so null finds the first empty item.
int64_t QelStringList::Find(const char* text, uint64_t start, bool exact) const
{
    for (uint64_t i = start; i < count_; ++i) {
        bool equal = exact ? QelStrCmp(items_[i].c_str(), text) == 0
                           : items_[i].CompareNoCase(text) == 0;
        if (equal)
            return static_cast<int64_t>(i);
    }
    return -1;
}

// Returns the index of the first match or of the newly added item. Without exact, "RED" matches a
// stored "Red", which keeps its spelling.
int64_t QelStringList::AddUnique(const char* text, bool exact)
{
    int64_t index = Find(text, 0, exact);
    if (index >= 0)
        return index;
    Add(text);
    return static_cast<int64_t>(count_ - 1);
}

void QelStringList::RemoveAt(uint64_t index)
{
    if (index >= count_)
        return;
    items_[index].~string();
    --count_;
    // Closes the gap by moving bytes, which preserves the order: removing index 1 of 5 items
    // shifts 3. The slot freed at the end is not destroyed, because its bytes now live one place
    // lower.
    if (index < count_)
        std::memmove(static_cast<void*>(items_ + index), static_cast<const void*>(items_ + index + 1),
                     static_cast<size_t>(count_ - index) * sizeof(string));
}

// Destroys the strings from the last to the first but keeps the array, so refilling the list needs
// no new array until it outgrows the old capacity.
void QelStringList::Clear()
{
    while (count_ > 0) {
        --count_;
        items_[count_].~string();
    }
}

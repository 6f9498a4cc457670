// The base library's 8-bit text: a NUL-terminated heap buffer that grows in
// 256-byte steps. Its length is always found by scanning for the
// terminator. Also the zero-terminated text and UTF-8 helpers.
#pragma once

#include <cstddef>
#include <cstdint>

size_t QelStrLen(const char* text);
// -1, 0 or 1 comparing signed bytes; null and "" are equal and below any
// non-empty text.
int QelStrCmp(const char* a, const char* b);
// n bytes equal, exactly or with ASCII letters compared case-insensitively.
bool QelStrEqualN(const char* a, const char* b, size_t n, bool exact);

// Decodes one UTF-8 sequence (2 to 6 bytes, no overlong or surrogate check)
// and advances the cursor. Returns -1 for a bad lead or continuation byte; a
// NUL inside a sequence is left under the cursor.
int32_t Utf8Decode(const char*& cursor);
bool IsValidUtf8(const char* text);

class string {
public:
    static constexpr size_t kWholeText = 0x7FFFFFFF;

    string();
    string(const string& other);
    string(string&& other) noexcept;
    string(const char* text, size_t length = kWholeText);
    explicit string(int32_t value);
    // Hexadecimal text without leading zeros ("0" for 0).
    string(uint64_t value, bool upperCase);
    ~string();

    string& operator=(const char* text);
    string& operator=(const string& other);
    string& operator=(string&& other) noexcept;

    // Makes room for n characters and the terminator.
    void Reserve(size_t n);
    void Free();

    const char* c_str() const { return data_ ? data_ : ""; }
    operator const char*() const { return c_str(); }
    char* Data() { return data_; }
    size_t Length() const { return QelStrLen(data_); }
    size_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return !data_ || data_[0] == 0; }

    char& operator[](size_t position) { return data_[position]; }
    char& operator[](int position) { return data_[position]; }
    char operator[](size_t position) const { return data_[position]; }
    char operator[](int position) const { return data_[position]; }

    string& Append(char c);
    string& Append(const char* text);
    string& Append(const char* text, size_t length);
    string& operator+=(const char* text) { return Append(text); }
    string& operator+=(char c) { return Append(c); }
    // Appends one code point as UTF-8; returns the number of bytes written.
    // Code points of 2^31 and above have no form of at most six bytes:
    // nothing is appended and the result is 0.
    int AppendUtf8(uint32_t codePoint);

    void SetNumber(int32_t value);
    void SetNumber(int64_t value);
    string& AppendNumber(int32_t value);

    bool operator==(const char* text) const { return QelStrCmp(c_str(), text) == 0; }
    bool operator==(const string& other) const { return QelStrCmp(c_str(), other.c_str()) == 0; }
    bool operator==(char c) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator!=(const string& other) const { return !(*this == other); }
    bool operator!=(char c) const { return !(*this == c); }

    int CompareNoCase(const char* text) const;

    int FindChar(char c, int start = 0) const;
    int Find(const char* text, int start = 0, bool exact = true) const;
    bool Contains(const char* text, bool exact = true) const { return Find(text, 0, exact) >= 0; }
    bool Contains(char c) const { return c != 0 && FindChar(c, 0) >= 0; }
    int SpanIncluding(const char* set, int start = 0) const;
    int SpanIncludingAtEnd(const char* set) const;

    string Left(int n) const;
    string Right(int n) const;
    string Mid(int start, int n) const;
    string DropRight(int n) const;
    string TrimLeft(const char* set) const;
    string TrimRight(const char* set) const;
    string Trim() const;
    string PadLeft(const char* fill, int width, bool cut) const;
    string PadRight(const char* fill, int width, bool cut) const;
    string Reversed() const;
    string Lower() const;
    string Upper() const;
    string Replace(const char* oldText, const char* newText, bool exact = true) const;

    // Split flags.
    static constexpr int kSplitDoubledIsLiteral = 1; // bit 0
    static constexpr int kSplitKeepAfter = 2;        // bit 1
    // Splits at the first separator byte outside bracketed parts (`pairs`
    // lists opening and closing characters as adjacent pairs; pairs nest).
    // Without kSplitKeepAfter this string keeps the part before the
    // separator and the part after it is returned; with it, the reverse.
    // With kSplitDoubledIsLiteral a doubled separator is one literal
    // character instead of a split point. Without a separator the whole
    // text stays and "" is returned.
    string SplitOff(const char* separators, const char* pairs = nullptr, int flags = 0);

private:
    void Assign(const char* text, size_t length);

    char* data_ = nullptr;
    size_t capacity_ = 0;
};

string operator+(const string& a, int value);
string operator+(const char* a, const string& b);
string operator+(const string& a, const string& b);
string operator+(const string& a, const char* b);

// List of strings stored in place, capacity in steps of 256 items.
class QelStringList {
public:
    QelStringList() = default;
    QelStringList(const QelStringList& other);
    QelStringList& operator=(const QelStringList& other);
    ~QelStringList();

    uint64_t Count() const { return count_; }
    uint64_t Capacity() const { return capacity_; }
    string& operator[](uint64_t index) { return items_[index]; }
    const string& operator[](uint64_t index) const { return items_[index]; }

    void Reserve(uint64_t n);
    void AddEmpty(uint64_t n);
    string& Add(const char* text);
    // Index of the first item equal to the text at or after start, -1 when
    // absent.
    int64_t Find(const char* text, uint64_t start = 0, bool exact = true) const;
    int64_t AddUnique(const char* text, bool exact = true);
    void RemoveAt(uint64_t index);
    void Clear();

private:
    string* items_ = nullptr;
    uint64_t count_ = 0;
    uint64_t capacity_ = 0;
};

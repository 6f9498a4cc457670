#include "foundation/base64.h"

#include <cstdint>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

string EncodeBase64(const void* bytes, size_t length, bool padding)
{
    auto* p = static_cast<const uint8_t*>(bytes);
    string result;
    result.Reserve((length * 4 + 12) / 3);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint8_t b0 = p[i], b1 = p[i + 1], b2 = p[i + 2];
        result.Append(kAlphabet[b0 >> 2]);
        result.Append(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        result.Append(kAlphabet[((b1 & 15) << 2) | (b2 >> 6)]);
        result.Append(kAlphabet[b2 & 63]);
    }
    size_t tail = length - i;
    if (tail == 1) {
        uint8_t b0 = p[i];
        result.Append(kAlphabet[b0 >> 2]);
        result.Append(kAlphabet[(b0 & 3) << 4]);
    } else if (tail == 2) {
        uint8_t b0 = p[i], b1 = p[i + 1];
        result.Append(kAlphabet[b0 >> 2]);
        result.Append(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        result.Append(kAlphabet[(b1 & 15) << 2]);
    }
    if (padding && tail != 0)
        result.Append('=');
    return result;
}

string DecodeBase64(const char* text, size_t* decodedLength)
{
    string result;
    size_t textLength = QelStrLen(text);
    result.Reserve((textLength * 3 + 3) / 4);
    char* out = result.Data();
    size_t n = 0;
    if (text) {
        for (;;) {
            int v0 = ValueOf(text[0]);
            if (v0 < 0)
                break;
            int v1 = ValueOf(text[1]);
            if (v1 < 0)
                break;
            out[n++] = static_cast<char>((v0 << 2) | (v1 >> 4));
            int v2 = ValueOf(text[2]);
            if (v2 < 0)
                break;
            out[n++] = static_cast<char>(((v1 & 15) << 4) | (v2 >> 2));
            int v3 = ValueOf(text[3]);
            if (v3 < 0)
                break;
            out[n++] = static_cast<char>(((v2 & 3) << 6) | v3);
            text += 4;
        }
    }
    out[n] = 0;
    if (decodedLength)
        *decodedLength = n;
    return result;
}

/*
 * Builds the query sent to the update server and turns the reply into fields and a status. The
 * parser walks the raw bytes line by line, converts only the values to text, and decides the
 * status at the end from the keys it saw and the version it found.
 */
#include "privlibs/update/updateanswer.h"

#include <cstddef>

namespace {

// A reply this short is not read as key=value lines.
constexpr size_t kShortAnswerLength = 3;

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

wxString BuildUpdateQuery(const UpdateInfo& info, const wxString& platform, const wxString& languageCode,
                          int distributionCode)
{
    wxString query = "product=" + info.product + "&version=" + info.version + "&build=" + info.build +
                     "&platform=" + platform + "&lang=" + languageCode;
    if (!info.oem.empty())
        query += "&oem=" + info.oem;
    // Only the low byte is sent: 0x12C goes out as "&vc=2c".
    if (distributionCode != kNoDistributionCode)
        query += wxString::Format("&vc=%x", static_cast<unsigned>(distributionCode & 0xFF));
    // Done last so that blanks inside the values go as well: "1.2 beta" is sent as "1.2beta".
    query.Replace(" ", "");
    return query;
}

wxString AnswerBytesToText(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    // The input is not empty here, so an empty result means the bytes were not valid UTF-8.
    if (!utf8.empty())
        return utf8;
    wxString text;
    text.reserve(bytes.size());
    // Unsigned, so that byte 0xE9 becomes character 233 and not a negative value.
    for (unsigned char c : bytes)
        text += wxUniChar(static_cast<unsigned>(c));
    return text;
}

void ParseUpdateAnswer(const std::string& answer, UpdateInfo& info)
{
    if (answer.empty()) {
        info.status = kUpdateNoAnswer;
        return;
    }
    if (answer.size() <= kShortAnswerLength) {
        info.status = kUpdateShortAnswer;
        return;
    }

    bool anyKey = false;
    size_t start = 0;
    while (start < answer.size()) {
        size_t end = start;
        while (end < answer.size() && !IsLineEnd(answer[end]))
            ++end;
        // A carriage return and line feed pair leaves an empty line between them, which is skipped
        // here.
        if (end > start) {
            const std::string line = answer.substr(start, end - start);
            const size_t equals = line.find('=');
            // Without a "=" the whole line is the key, so a bare "page" still counts as a known
            // key, with an empty value.
            const std::string key = line.substr(0, equals);
            const wxString value =
                equals == std::string::npos ? wxString() : AnswerBytesToText(line.substr(equals + 1));
            bool known = true;
            if (key == "latestversion")
                info.latestVersion = value;
            else if (key == "page")
                info.page = value;
            else if (key == "file")
                info.file = value;
            else if (key == "size")
                info.size = value;
            else if (key == "upgrade")
                info.upgrade = value;
            else if (key == "info")
                info.info += value + "\n";
            else
                known = false;
            anyKey = anyKey || known;
        }
        start = end + 1;
    }

    // Versions are compared as text for inequality only, with no ordering: running "2.0" and
    // receiving "1.9" also gives kUpdateFound.
    if (!anyKey)
        info.status = kUpdateNoAnswer;
    else if (!info.latestVersion.empty() && info.latestVersion != info.version)
        info.status = kUpdateFound;
    else
        info.status = kUpdateNone;
}

bool StoresCheckTime(int status)
{
    return status == kUpdateNone || status == kUpdateFound;
}

wxString ChooseDownloadPage(const wxString& page, const wxString& generalPage)
{
    // The lower-case copy serves the comparison only; the page is returned unchanged because paths
    // can be case-sensitive.
    const wxString lower = page.Lower();
    if (lower.StartsWith("http://") || lower.StartsWith("https://"))
        return page;
    return generalPage;
}

// The update server's protocol: the query of the request and the reading of
// its answer. The answer is lines of key=value text with the keys
// "latestversion", "page", "file", "size", "info" and "upgrade".
#pragma once

#include <string>

#include <wx/string.h>

enum UpdateStatus {
    // No connection, no stream, or a reply that is not an answer at all.
    kUpdateNoAnswer = 0,
    // An answer of one to three characters.
    kUpdateShortAnswer = 1,
    // The running version is the latest one (or the answer names none).
    kUpdateNone = 2,
    // The answer names a version other than the running one.
    kUpdateFound = 3,
};

// One check: the request's parameters, given by the caller, and what the
// answer said.
struct UpdateInfo {
    wxString latestVersion;
    // The download page.
    wxString page;
    // Recorded, not used.
    wxString file;
    wxString size;
    // The "info" lines, each followed by "\n".
    wxString info;
    // The upgrade text (base64, as the server sent it).
    wxString upgrade;

    wxString product;
    wxString version;
    wxString build;
    wxString oem;

    int status = kUpdateNoAnswer;
};

// No distribution code to send.
constexpr int kNoDistributionCode = -1;

// "product=%s&version=%s&build=%s&platform=%s&lang=%s" of the record's
// request fields, then "&oem=%s" when the record names an OEM and "&vc=%x"
// with the distribution code's byte in lower-case hexadecimal when there is
// one; every blank of the whole query is removed.
wxString BuildUpdateQuery(const UpdateInfo& info, const wxString& platform, const wxString& languageCode,
                          int distributionCode);

// Reads the answer's bytes into the record's answer fields and sets its
// status. Lines end at every carriage return and line feed; a key is the
// text before a line's first "=" and is compared case-sensitively; "info"
// lines add up, the other keys take the last line's value. A reply of more
// than three characters in which none of the keys appears (a proxy's or a
// captive portal's page) is no answer.
void ParseUpdateAnswer(const std::string& answer, UpdateInfo& info);

// Whether a check with this status counts as made: only a real answer sets
// the time of the last check, so a failed one does not silence the reminder.
bool StoresCheckTime(int status);

// The page that an update's "Yes" opens: the answer's page when it is an
// http or https address, otherwise (empty, or any other kind of address)
// the general download page.
wxString ChooseDownloadPage(const wxString& page, const wxString& generalPage);

// The bytes as text: UTF-8 when they are valid UTF-8, otherwise one
// character per byte.
wxString AnswerBytesToText(const std::string& bytes);

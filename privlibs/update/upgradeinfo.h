// The upgrade text that an update answer can carry: stored base64 as the
// server sent it, and shown once in a while at start-up. Its first decoded
// character chooses how it is shown.
#pragma once

#include <wx/string.h>

enum UpgradeInfoKind {
    // "^": an information box with an OK button.
    kUpgradeInformation = 0,
    // Anything else: a question whether to visit the web site, added below
    // the whole text.
    kUpgradeVisitQuestion = 1,
    // "?": the text itself is the question.
    kUpgradeQuestion = 2,
};

struct UpgradeMessage {
    int kind = kUpgradeVisitQuestion;
    wxString message;
};

// Decodes the stored text. The kind marker is dropped from the message for
// the kinds that have one.
UpgradeMessage DecodeUpgradeInfo(const wxString& stored);

// Whether there is anything to show: an empty message, or exactly "_", shows
// nothing.
bool IsUpgradeMessageShown(const UpgradeMessage& message);

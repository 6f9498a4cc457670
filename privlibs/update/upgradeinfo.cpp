/*
 * Decodes the stored base64 text, reads its first character as the kind, and decides whether the
 * remaining message is worth showing.
 */
#include "privlibs/update/upgradeinfo.h"

#include <string>

#include "foundation/base64.h"
#include "privlibs/update/updateanswer.h"

UpgradeMessage DecodeUpgradeInfo(const wxString& stored)
{
    UpgradeMessage result;
    if (stored.empty())
        return result;

    size_t length = 0;
    const std::string encoded(stored.ToAscii().data());
    const string decoded = DecodeBase64(encoded.c_str(), &length);
    // The decoded length is passed explicitly, so the text does not end at a zero byte.
    const wxString text = AnswerBytesToText(std::string(decoded.c_str(), length));
    if (text.empty())
        return result;

    if (text[0] == '^')
        result.kind = kUpgradeInformation;
    else if (text[0] == '?')
        result.kind = kUpgradeQuestion;
    // Text without a marker keeps its first character.
    result.message = result.kind == kUpgradeVisitQuestion ? text : text.Mid(1);
    return result;
}

bool IsUpgradeMessageShown(const UpgradeMessage& message)
{
    return !message.message.empty() && message.message != "_";
}

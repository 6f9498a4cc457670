// Built-in user-interface translations. Every text the interface shows is
// written in English and passed through TranslateText, which gives the
// text of the current interface language, or the English text itself when
// the language has no translation for it.
//
// Lookups may run on any thread; choosing the language (SetUILanguage,
// LoadUILanguage) belongs to the GUI thread.
#pragma once

#include <string>

#include <wx/string.h>

#include "foundation/formatpositional.h"

#include "foundation/translationdata.h"

// Passed where a language index is expected: the current language. -1
// means the same to the lookups.
constexpr int kCurrentLanguage = 0x789ABCDE;

int GetLanguageCount();

wxString TranslateTo(const wxString& english, int language);
wxString TranslateText(const wxString& english);
// The translation of the text; when the interface is not English and the
// text has none, the translation of the alternative (or the alternative
// itself when it is empty).
wxString TranslateTextOr(const wxString& text, const wxString& alternative);
// Fills the printf placeholders of a translated text ("%s", "%d",
// "%2$s") with typed arguments; wxString arguments travel as UTF-8. A
// placeholder without a fitting argument shows nothing.
wxString FormatTranslatedArgs(const wxString& format, const FormatArg* args, size_t count);

namespace translate_detail {
// Keeps the UTF-8 form of a wxString argument alive for the call.
struct HeldArg {
    std::string text;
    FormatArg arg;
    bool isText = false;
};
inline HeldArg Hold(const wxString& text)
{
    HeldArg held;
    held.text = text.utf8_str().data();
    held.isText = true;
    return held;
}
inline HeldArg Hold(const char* text)
{
    return Hold(wxString::FromUTF8(text ? text : ""));
}
template <class T>
HeldArg Hold(const T& value)
{
    HeldArg held;
    held.arg = FormatArg(value);
    return held;
}
} // namespace translate_detail

template <class... Args>
wxString FormatTranslated(const wxString& format, const Args&... args)
{
    translate_detail::HeldArg held[] = {translate_detail::Hold(args)..., translate_detail::HeldArg()};
    FormatArg list[sizeof...(Args) + 1];
    for (size_t i = 0; i < sizeof...(Args); ++i)
        list[i] = held[i].isText ? FormatArg(held[i].text.c_str()) : held[i].arg;
    return FormatTranslatedArgs(format, list, sizeof...(Args));
}

int GetUILanguage();
// Indices of 25 or more give "en_GB".
wxString GetLanguageCode(int language);
wxString GetLanguageEnglishName(int language);
wxString GetLanguageNativeName(int language);
// Makes the language current (0 for an index out of range), empties the
// cache and installs the toolkit locale of the language when the toolkit
// knows it.
void SetUILanguage(int language);

// The language of a locale code: the one with that code (ignoring case),
// else the first one whose code has the same first two characters; else 0
// when strict, -1 when not.
int LanguageFromLocale(const wxString& code, bool strict);
// Chooses the start-up language: the given code, else the stored
// "/Language", else the system's language. Returns the language made
// current, or 0 (and changes nothing) when the code names none.
int LoadUILanguage(const wxString& code);
// Chinese, Japanese, Korean, Thai and Arabic, which take no keyboard
// mnemonics.
bool IsCjkThaiArabicLanguage(const wxString& code);
// Whether every translation of the language decodes.
bool CanDisplayLanguage(int language);
wxString GetHtmlHead();

// The pieces of the lookup, over any table.
//
// Compares a UTF-8 key with a text character by character, A-Z lowered:
// negative when the key sorts first, 0 when they are equal.
int CompareTranslationKey(const char* key, const wxString& text);
// The index of the text in the table's English row (row 0), found by
// halving; -1 when it is not there.
int FindTranslationIndex(const TranslationTable& table, const wxString& english);
// Strict UTF-8 of at most 16384 characters; false leaves the text empty.
bool DecodeTranslation(const char* utf8, wxString& text);

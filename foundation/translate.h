// Built-in user-interface translations. Every text the interface shows is
// written in English and passed through TranslateText, which gives the
// text of the current interface language, or the English text itself when
// the language has no translation for it.
//
// Lookups may run on any thread; choosing the language (SetUILanguage,
// LoadUILanguage) belongs to the GUI thread.
#pragma once

#include <wx/string.h>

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
// Fills the placeholders of a translated text ("%s") with one text. The
// placeholders are read by the base library's positional formatter, so a
// translation with an unexpected placeholder shows nothing for it instead
// of reading a missing argument.
wxString FormatTranslated(const wxString& format, const wxString& text);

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

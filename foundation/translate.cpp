#include "foundation/translate.h"

#include "foundation/printfformat.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/module.h>

#include "foundation/formatpositional.h"
#include "foundation/qelstring.h"
#include "foundation/settings.h"

namespace {

struct LanguageInfo {
    const char* englishName;
    const char* nativeName;
    const char* code;
};

// In the order of the translation table's rows.
const LanguageInfo kLanguages[] = {
    {"English", "English", "en_GB"},
    {"Arabic", "Arabic", "ar"},
    {"Indonesian", "Bahasa Indonesia", "id_ID"},
    {"Chinese (Simplified)", "简体字 (Simplified Chinese)", "zh_CN"},
    {"Chinese (Traditional)", "繁體字 (Traditional Chinese)", "zh_TW"},
    {"Czech", "Czech", "cs_CZ"},
    {"Danish", "Dansk", "da_DK"},
    {"German", "Deutsch", "de_DE"},
    {"Spanish", "Español", "es_ES"},
    {"Greek", "Ελληνικά", "el_GR"},
    {"Farsi", "فارسی (Farsi)", "fa_IR"},
    {"French", "Français", "fr_FR"},
    {"Italian", "Italiano", "it_IT"},
    {"Japanese", "日本語 (Japanese)", "ja_JP"},
    {"Korean", "Korean", "ko_KR"},
    {"Hungarian", "Magyar", "hu_HU"},
    {"Dutch", "Nederlands", "nl_NL"},
    {"Russian", "русский (Russian)", "ru_RU"},
    {"Polish", "Polski", "pl_PL"},
    {"Portuguese (Brazilian)", "Português (Brasileiro)", "pt_BR"},
    {"Romanian", "Română", "ro_RO"},
    {"Serbian", "Srpski", "sr_YU"},
    {"Finnish", "Suomi", "fi_FI"},
    {"Swedish", "Svenska", "sv_SE"},
    {"Turkish", "Türkçe", "tr_TR"},
};
constexpr int kLanguageInfoCount = sizeof(kLanguages) / sizeof(kLanguages[0]);

constexpr size_t kMaxDecodedLength = 16384;

const TranslationTable& Table()
{
    return GetTranslationTable();
}

// The current language and the cache of decoded texts (one per text, then
// one per language's native name). Worker threads translate their messages
// too, so the cache is shared under a lock.
struct TranslationState {
    std::mutex lock;
    int current = 0;
    int cacheLanguage = -1;
    std::vector<wxString> cache;
};

TranslationState& State()
{
    static TranslationState state;
    return state;
}

// Call with the lock held.
void PrepareCache(TranslationState& state, int language)
{
    const TranslationTable& table = Table();
    const size_t size = static_cast<size_t>(table.textCount) + static_cast<size_t>(table.languageCount);
    if (state.cache.size() != size)
        state.cache.assign(size, wxString());
    if (state.cacheLanguage != language) {
        for (size_t i = 0; i < static_cast<size_t>(table.textCount); ++i)
            state.cache[i].clear();
        state.cacheLanguage = language;
    }
}

bool IsLanguage(int language)
{
    return language >= 0 && language < GetLanguageCount();
}

int ResolveLanguage(int language)
{
    if (language == kCurrentLanguage || language == -1) {
        TranslationState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        return state.current;
    }
    return language;
}

// The language shown when an index names none.
int LanguageOrEnglish(int language)
{
    language = ResolveLanguage(language);
    return IsLanguage(language) ? language : 0;
}

uint32_t LowerAscii(uint32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

wxLocale*& ToolkitLocale()
{
    static wxLocale* locale = nullptr;
    return locale;
}

void ReplaceToolkitLocale(const wxString& code)
{
    delete ToolkitLocale();
    ToolkitLocale() = nullptr;
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(code);
    if (!info)
        return;
    // A locale the system has not installed is not worth a warning at
    // every start: the built-in texts do not depend on it.
    wxLogNull quiet;
    wxLocale* locale = new wxLocale;
    if (locale->Init(info->Language))
        ToolkitLocale() = locale;
    else
        delete locale;
}

class TranslationModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override
    {
        delete ToolkitLocale();
        ToolkitLocale() = nullptr;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(TranslationModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(TranslationModule, wxModule);

} // namespace

int GetLanguageCount()
{
    const int count = Table().languageCount;
    return count < kLanguageInfoCount ? count : kLanguageInfoCount;
}

int CompareTranslationKey(const char* key, const wxString& text)
{
    const char* cursor = key ? key : "";
    wxString::const_iterator it = text.begin();
    const wxString::const_iterator end = text.end();
    for (;;) {
        const bool keyEnded = *cursor == 0;
        const bool textEnded = it == end;
        if (keyEnded || textEnded)
            return keyEnded == textEnded ? 0 : (keyEnded ? -1 : 1);
        const int32_t decoded = Utf8Decode(cursor);
        const uint32_t a = LowerAscii(decoded < 0 ? 0xFFFD : static_cast<uint32_t>(decoded));
        const uint32_t b = LowerAscii(static_cast<uint32_t>((*it).GetValue()));
        if (a != b)
            return a < b ? -1 : 1;
        ++it;
    }
}

int FindTranslationIndex(const TranslationTable& table, const wxString& english)
{
    const int count = table.textCount;
    const char* const* keys = table.rows[0];
    if (count <= 0 || !keys)
        return -1;
    int highestBit = 2;
    while (highestBit < 30 && (1 << highestBit) <= count)
        ++highestBit;
    int index = 0;
    for (int bit = highestBit; bit >= 0; --bit) {
        const int candidate = index | (1 << bit);
        if (candidate >= count)
            continue;
        const int order = CompareTranslationKey(keys[candidate], english);
        if (order == 0) {
            index = candidate;
            break;
        }
        if (order < 0)
            index = candidate;
    }
    return CompareTranslationKey(keys[index], english) == 0 ? index : -1;
}

bool DecodeTranslation(const char* utf8, wxString& text)
{
    text.clear();
    if (!utf8)
        return false;
    // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing
    // above U+10FFFF.
    std::wstring decoded;
    const auto* cursor = reinterpret_cast<const unsigned char*>(utf8);
    while (*cursor) {
        if (decoded.size() >= kMaxDecodedLength)
            return false;
        const unsigned lead = *cursor++;
        uint32_t value;
        int more;
        uint32_t minimum;
        if (lead < 0x80) {
            decoded.push_back(static_cast<wchar_t>(lead));
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            value = lead & 0x1F;
            more = 1;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            value = lead & 0x0F;
            more = 2;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            value = lead & 0x07;
            more = 3;
            minimum = 0x10000;
        } else {
            return false;
        }
        for (int i = 0; i < more; ++i) {
            const unsigned next = *cursor;
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
            ++cursor;
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        decoded.push_back(static_cast<wchar_t>(value));
    }
    text = wxString(decoded);
    return true;
}

wxString TranslateTo(const wxString& english, int language)
{
    language = ResolveLanguage(language);
    if (language == 0 || !IsLanguage(language))
        return english;
    const TranslationTable& table = Table();
    const int index = FindTranslationIndex(table, english);
    if (index < 0)
        return english;
    TranslationState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    PrepareCache(state, language);
    wxString& cached = state.cache[static_cast<size_t>(index)];
    if (!cached.empty())
        return cached;
    const char* entry = table.rows[language] ? table.rows[language][index] : nullptr;
    if (!entry || !DecodeTranslation(entry, cached))
        return english;
    return cached;
}

wxString TranslateText(const wxString& english)
{
    return TranslateTo(english, kCurrentLanguage);
}

wxString TranslateTextOr(const wxString& text, const wxString& alternative)
{
    const wxString translated = TranslateText(text);
    if (GetUILanguage() == 0 || translated != text)
        return translated;
    return alternative.empty() ? alternative : TranslateText(alternative);
}

wxString FormatTranslatedArgs(const wxString& format, const FormatArg* args, size_t count)
{
    const wxScopedCharBuffer formatUtf8 = format.utf8_str();
    const string filled = FormatPrintfArgs(formatUtf8.data(), args, count);
    return wxString::FromUTF8(filled.c_str());
}

int GetUILanguage()
{
    TranslationState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.current;
}

wxString GetLanguageCode(int language)
{
    language = ResolveLanguage(language);
    if (!IsLanguage(language))
        return "en_GB";
    return kLanguages[language].code;
}

wxString GetLanguageEnglishName(int language)
{
    return kLanguages[LanguageOrEnglish(language)].englishName;
}

wxString GetLanguageNativeName(int language)
{
    language = LanguageOrEnglish(language);
    TranslationState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    PrepareCache(state, state.cacheLanguage);
    wxString& cached = state.cache[static_cast<size_t>(Table().textCount + language)];
    if (cached.empty() && !DecodeTranslation(kLanguages[language].nativeName, cached))
        return kLanguages[language].englishName;
    return cached;
}

void SetUILanguage(int language)
{
    if (!IsLanguage(language))
        language = 0;
    {
        TranslationState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        state.current = language;
        state.cacheLanguage = -1;
        state.cache.clear();
    }
    ReplaceToolkitLocale(kLanguages[language].code);
}

int LanguageFromLocale(const wxString& code, bool strict)
{
    const int count = GetLanguageCount();
    for (int i = 0; i < count; ++i)
        if (code.IsSameAs(kLanguages[i].code, false))
            return i;
    const wxString prefix = code.Left(2);
    for (int i = 0; i < count; ++i)
        if (prefix.IsSameAs(wxString(kLanguages[i].code).Left(2), false))
            return i;
    return strict ? 0 : -1;
}

int LoadUILanguage(const wxString& code)
{
    wxString chosen = code;
    if (chosen.empty()) {
        chosen = LoadLanguageSetting("EN_US").Upper();
        if (chosen == "EN_US") {
            const int system = wxLocale::GetSystemLanguage();
            if (system != wxLANGUAGE_UNKNOWN && system != wxLANGUAGE_DEFAULT) {
                const wxString name = wxLocale::GetLanguageCanonicalName(system);
                if (!name.empty())
                    chosen = name;
            }
            if (wxLocale::GetSystemEncoding() == wxFONTENCODING_CP932)
                chosen = "ja_JP";
        }
    }
    const int language = LanguageFromLocale(chosen, false);
    if (language < 0)
        return 0;
    SetUILanguage(language);
    return language;
}

bool IsCjkThaiArabicLanguage(const wxString& code)
{
    const wxString prefix = code.Left(2).Lower();
    return prefix == "ja" || prefix == "zh" || prefix == "ko" || prefix == "th" || prefix == "ar";
}

bool CanDisplayLanguage(int language)
{
    language = ResolveLanguage(language);
    if (!IsLanguage(language))
        return false;
    const TranslationTable& table = Table();
    const char* const* row = table.rows[language];
    if (!row)
        return true;
    TranslationState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    PrepareCache(state, language);
    for (int i = 0; i < table.textCount; ++i) {
        if (!row[i])
            continue;
        wxString& cached = state.cache[static_cast<size_t>(i)];
        if (!DecodeTranslation(row[i], cached))
            return false;
    }
    return true;
}

wxString GetHtmlHead()
{
    return wxString("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + "UTF-8" +
           "\"></head>";
}

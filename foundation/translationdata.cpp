#include "foundation/translationdata.h"

#include <cstddef>

// Row 0 and the 24 language rows, in the order of the language table. Each
// language file repeats the English key beside its translation, so a
// missing, extra or misplaced line fails the build instead of shifting the
// translations of every text after it.

namespace {

constexpr const char* kEnglish[] = {
#include "foundation/translations/keys.inc"
};
constexpr size_t kTextCount = sizeof(kEnglish) / sizeof(kEnglish[0]);

constexpr bool SameText(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

template <size_t N>
constexpr bool KeysMatch(const char* const (&keys)[N])
{
    if (N != kTextCount)
        return false;
    for (size_t i = 0; i < N; ++i)
        if (!SameText(keys[i], kEnglish[i]))
            return false;
    return true;
}

// The rows' key columns, checked against row 0.
#define L(key, text) key,
constexpr const char* kKeys_ar[] = {
#include "foundation/translations/ar.inc"
};
static_assert(KeysMatch(kKeys_ar), "translations/ar.inc does not follow keys.inc");
constexpr const char* kKeys_id[] = {
#include "foundation/translations/id.inc"
};
static_assert(KeysMatch(kKeys_id), "translations/id.inc does not follow keys.inc");
constexpr const char* kKeys_zh_CN[] = {
#include "foundation/translations/zh_CN.inc"
};
static_assert(KeysMatch(kKeys_zh_CN), "translations/zh_CN.inc does not follow keys.inc");
constexpr const char* kKeys_zh_TW[] = {
#include "foundation/translations/zh_TW.inc"
};
static_assert(KeysMatch(kKeys_zh_TW), "translations/zh_TW.inc does not follow keys.inc");
constexpr const char* kKeys_cs[] = {
#include "foundation/translations/cs.inc"
};
static_assert(KeysMatch(kKeys_cs), "translations/cs.inc does not follow keys.inc");
constexpr const char* kKeys_da[] = {
#include "foundation/translations/da.inc"
};
static_assert(KeysMatch(kKeys_da), "translations/da.inc does not follow keys.inc");
constexpr const char* kKeys_de[] = {
#include "foundation/translations/de.inc"
};
static_assert(KeysMatch(kKeys_de), "translations/de.inc does not follow keys.inc");
constexpr const char* kKeys_es[] = {
#include "foundation/translations/es.inc"
};
static_assert(KeysMatch(kKeys_es), "translations/es.inc does not follow keys.inc");
constexpr const char* kKeys_el[] = {
#include "foundation/translations/el.inc"
};
static_assert(KeysMatch(kKeys_el), "translations/el.inc does not follow keys.inc");
constexpr const char* kKeys_fa[] = {
#include "foundation/translations/fa.inc"
};
static_assert(KeysMatch(kKeys_fa), "translations/fa.inc does not follow keys.inc");
constexpr const char* kKeys_fr[] = {
#include "foundation/translations/fr.inc"
};
static_assert(KeysMatch(kKeys_fr), "translations/fr.inc does not follow keys.inc");
constexpr const char* kKeys_it[] = {
#include "foundation/translations/it.inc"
};
static_assert(KeysMatch(kKeys_it), "translations/it.inc does not follow keys.inc");
constexpr const char* kKeys_ja[] = {
#include "foundation/translations/ja.inc"
};
static_assert(KeysMatch(kKeys_ja), "translations/ja.inc does not follow keys.inc");
constexpr const char* kKeys_ko[] = {
#include "foundation/translations/ko.inc"
};
static_assert(KeysMatch(kKeys_ko), "translations/ko.inc does not follow keys.inc");
constexpr const char* kKeys_hu[] = {
#include "foundation/translations/hu.inc"
};
static_assert(KeysMatch(kKeys_hu), "translations/hu.inc does not follow keys.inc");
constexpr const char* kKeys_nl[] = {
#include "foundation/translations/nl.inc"
};
static_assert(KeysMatch(kKeys_nl), "translations/nl.inc does not follow keys.inc");
constexpr const char* kKeys_ru[] = {
#include "foundation/translations/ru.inc"
};
static_assert(KeysMatch(kKeys_ru), "translations/ru.inc does not follow keys.inc");
constexpr const char* kKeys_pl[] = {
#include "foundation/translations/pl.inc"
};
static_assert(KeysMatch(kKeys_pl), "translations/pl.inc does not follow keys.inc");
constexpr const char* kKeys_pt_BR[] = {
#include "foundation/translations/pt_BR.inc"
};
static_assert(KeysMatch(kKeys_pt_BR), "translations/pt_BR.inc does not follow keys.inc");
constexpr const char* kKeys_ro[] = {
#include "foundation/translations/ro.inc"
};
static_assert(KeysMatch(kKeys_ro), "translations/ro.inc does not follow keys.inc");
constexpr const char* kKeys_sr[] = {
#include "foundation/translations/sr.inc"
};
static_assert(KeysMatch(kKeys_sr), "translations/sr.inc does not follow keys.inc");
constexpr const char* kKeys_fi[] = {
#include "foundation/translations/fi.inc"
};
static_assert(KeysMatch(kKeys_fi), "translations/fi.inc does not follow keys.inc");
constexpr const char* kKeys_sv[] = {
#include "foundation/translations/sv.inc"
};
static_assert(KeysMatch(kKeys_sv), "translations/sv.inc does not follow keys.inc");
constexpr const char* kKeys_tr[] = {
#include "foundation/translations/tr.inc"
};
static_assert(KeysMatch(kKeys_tr), "translations/tr.inc does not follow keys.inc");
#undef L

// The rows' translation columns.
#define L(key, text) text,
constexpr const char* kRow_ar[] = {
#include "foundation/translations/ar.inc"
};
constexpr const char* kRow_id[] = {
#include "foundation/translations/id.inc"
};
constexpr const char* kRow_zh_CN[] = {
#include "foundation/translations/zh_CN.inc"
};
constexpr const char* kRow_zh_TW[] = {
#include "foundation/translations/zh_TW.inc"
};
constexpr const char* kRow_cs[] = {
#include "foundation/translations/cs.inc"
};
constexpr const char* kRow_da[] = {
#include "foundation/translations/da.inc"
};
constexpr const char* kRow_de[] = {
#include "foundation/translations/de.inc"
};
constexpr const char* kRow_es[] = {
#include "foundation/translations/es.inc"
};
constexpr const char* kRow_el[] = {
#include "foundation/translations/el.inc"
};
constexpr const char* kRow_fa[] = {
#include "foundation/translations/fa.inc"
};
constexpr const char* kRow_fr[] = {
#include "foundation/translations/fr.inc"
};
constexpr const char* kRow_it[] = {
#include "foundation/translations/it.inc"
};
constexpr const char* kRow_ja[] = {
#include "foundation/translations/ja.inc"
};
constexpr const char* kRow_ko[] = {
#include "foundation/translations/ko.inc"
};
constexpr const char* kRow_hu[] = {
#include "foundation/translations/hu.inc"
};
constexpr const char* kRow_nl[] = {
#include "foundation/translations/nl.inc"
};
constexpr const char* kRow_ru[] = {
#include "foundation/translations/ru.inc"
};
constexpr const char* kRow_pl[] = {
#include "foundation/translations/pl.inc"
};
constexpr const char* kRow_pt_BR[] = {
#include "foundation/translations/pt_BR.inc"
};
constexpr const char* kRow_ro[] = {
#include "foundation/translations/ro.inc"
};
constexpr const char* kRow_sr[] = {
#include "foundation/translations/sr.inc"
};
constexpr const char* kRow_fi[] = {
#include "foundation/translations/fi.inc"
};
constexpr const char* kRow_sv[] = {
#include "foundation/translations/sv.inc"
};
constexpr const char* kRow_tr[] = {
#include "foundation/translations/tr.inc"
};
#undef L

} // namespace

const TranslationTable& GetTranslationTable()
{
    static const TranslationTable table = {
        25,
        static_cast<int>(kTextCount),
        {kEnglish,
         kRow_ar,
         kRow_id,
         kRow_zh_CN,
         kRow_zh_TW,
         kRow_cs,
         kRow_da,
         kRow_de,
         kRow_es,
         kRow_el,
         kRow_fa,
         kRow_fr,
         kRow_it,
         kRow_ja,
         kRow_ko,
         kRow_hu,
         kRow_nl,
         kRow_ru,
         kRow_pl,
         kRow_pt_BR,
         kRow_ro,
         kRow_sr,
         kRow_fi,
         kRow_sv,
         kRow_tr}
    };
    return table;
}

// The built-in translation table: one row per language, one entry per
// user-interface text, every entry UTF-8 or null (no translation). Row 0
// holds the English keys in lookup order. The texts themselves live in
// translations/*.inc.
#pragma once

struct TranslationTable {
    int languageCount;
    int textCount;
    const char* const* rows[25];
};

const TranslationTable& GetTranslationTable();

// A few texts per language, as a reader of each language expects them in
// a photo program, looked up the way the interface does.
#include <gtest/gtest.h>

#include "foundation/translate.h"

namespace {

struct Expected {
    const char* code;
    const char* bytes;
    const char* saveAs;
    const char* cancel;
    const char* a4Sheet;
};

// Checked by reading each language: the usual unit word, the usual "Save
// As..." menu item, the dialog button and the paper size.
const Expected kExpected[] = {
    {"ar", "بايت", "حفظ باسم...", "إلغاء", "ورقة A4"},
    {"id_ID", "byte", "Simpan Sebagai...", "Batal", "Kertas A4"},
    {"zh_CN", "字节", "另存为...", "取消", "A4 纸"},
    {"zh_TW", "位元組", "另存新檔...", "取消", "A4 紙張"},
    {"cs_CZ", "bajtů", "Uložit jako...", "Storno", "Arch A4"},
    {"da_DK", "byte", "Gem som...", "Annuller", "A4-ark"},
    {"de_DE", "Byte", "Speichern unter...", "Abbrechen", "A4-Blatt"},
    {"es_ES", "bytes", "Guardar como...", "Cancelar", "Hoja A4"},
    {"el_GR", "byte", "Αποθήκευση ως...", "Άκυρο", "Φύλλο A4"},
    {"fa_IR", "بایت", "ذخیره با نام...", "لغو", "کاغذ A4"},
    {"fr_FR", "octets", "Enregistrer sous...", "Annuler", "Feuille A4"},
    {"it_IT", "byte", "Salva con nome...", "Annulla", "Foglio A4"},
    {"ja_JP", "バイト", "名前を付けて保存...", "キャンセル", "A4 用紙"},
    {"ko_KR", "바이트", "다른 이름으로 저장...", "취소", "A4 용지"},
    {"hu_HU", "bájt", "Mentés másként...", "Mégse", "A4-es lap"},
    {"nl_NL", "bytes", "Opslaan als...", "Annuleren", "A4-vel"},
    {"ru_RU", "байт", "Сохранить как...", "Отмена", "Лист A4"},
    {"pl_PL", "bajtów", "Zapisz jako...", "Anuluj", "Arkusz A4"},
    {"pt_BR", "bytes", "Salvar como...", "Cancelar", "Folha A4"},
    {"ro_RO", "octeți", "Salvare ca...", "Anulare", "Coală A4"},
    {"sr_YU", "bajtova", "Sačuvaj kao...", "Otkaži", "List A4"},
    {"fi_FI", "tavua", "Tallenna nimellä...", "Peruuta", "A4-arkki"},
    {"sv_SE", "byte", "Spara som...", "Avbryt", "A4-ark"},
    {"tr_TR", "bayt", "Farklı Kaydet...", "İptal", "A4 Kağıt"},
};

class LanguageScope {
public:
    explicit LanguageScope(int language) : m_previous(GetUILanguage()) { SetUILanguage(language); }
    ~LanguageScope() { SetUILanguage(m_previous); }

private:
    int m_previous;
};

} // namespace

TEST(Translations, EachLanguageShowsItsOwnTexts)
{
    for (const Expected& e : kExpected) {
        const int language = LanguageFromLocale(e.code, false);
        ASSERT_GT(language, 0) << e.code;
        LanguageScope scope(language);
        EXPECT_EQ(TranslateText("bytes"), wxString::FromUTF8(e.bytes)) << e.code;
        EXPECT_EQ(TranslateText("Save As..."), wxString::FromUTF8(e.saveAs)) << e.code;
        EXPECT_EQ(TranslateText("Cancel"), wxString::FromUTF8(e.cancel)) << e.code;
        EXPECT_EQ(TranslateText("A4 Sheet"), wxString::FromUTF8(e.a4Sheet)) << e.code;
    }
}

TEST(Translations, EveryLanguageTranslatesEveryText)
{
    const TranslationTable& table = GetTranslationTable();
    for (int language = 1; language < table.languageCount; ++language)
        for (int i = 0; i < table.textCount; ++i)
            EXPECT_NE(table.rows[language][i], nullptr)
                << GetLanguageCode(language) << ": \"" << table.rows[0][i] << "\" has no translation";
}

// The language follows LANGUAGE under the C.UTF-8 locale (no French locale needed); numbers for
// people take the language's decimal separator; a translated format may reorder its arguments.
#include "langue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <libintl.h>

extern "C" int _nl_msg_cat_cntr; // glibc: bumped, it makes gettext read LANGUAGE again

namespace {

void parler(const char *langage) {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", langage, 1);
    ++_nl_msg_cat_cntr;
}

TEST(Langue, FrancaisEtAnglais) {
    struct Cas {
        const char *langage, *code, *nombre;
    };
    for (const Cas c : {Cas{"fr", "fr", "1234,57"}, Cas{"en", "en", "1234.57"},
                        Cas{"fr_CA:en", "fr", "1234,57"}, Cas{"de", "en", "1234.57"}}) {
        parler(c.langage);
        EXPECT_STREQ(langue::code(), c.code) << c.langage;
        EXPECT_EQ(langue::nombre(1234.5678, 2), c.nombre) << c.langage;
        EXPECT_EQ(langue::nombre(-3, 0), "-3") << c.langage;
    }
}

TEST(Langue, FormatAvecArgumentsDansUnAutreOrdre) {
    EXPECT_EQ(langue::formater("%2$s %1$d", 7, "partie"), "partie 7");
    EXPECT_EQ(langue::formater("%s", ""), "");
    EXPECT_EQ(langue::formater("%s", std::string(5000, 'x').c_str()).size(), 5000u);
}

} // namespace

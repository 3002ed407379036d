// The player's settings and the time it gives a move.
#include "reglages.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using fort::Reglages;

// One command line and what reading it must give. The list starts at the first option, with no
// program name in front, because its size and data go to lireReglages as they are.
struct CasArguments {
    std::vector<const char *> arguments;
    bool accepte;
    double budget;       // when accepted
    std::string message; // when refused
};

// An option takes its value either as the next argument or after an equals sign, and when it is
// repeated the last one counts, so 1 then 3 gives 3. The rows separate three refusals: no value or
// an empty one, a text that is not a finite number, and a number outside the range. That range
// leaves 0 out and keeps 3600 in. nan, inf and 1e999 belong to the second kind, so their message
// quotes the text instead of giving the bounds.
TEST(ReglagesFort, LitLeBudgetEtRefuseLeReste) {
    const CasArguments cas[] = {
        {{}, true, 0.1, ""},
        {{"--budget", "0.5"}, true, 0.5, ""},
        {{"--budget", "2"}, true, 2.0, ""},
        {{"--budget=0.25"}, true, 0.25, ""},
        {{"--budget", "1e-3"}, true, 0.001, ""},
        {{"--budget", "3600"}, true, 3600.0, ""},
        {{"--budget", "1", "--budget", "3"}, true, 3.0, ""},
        {{"--budget"}, false, 0, "--budget attend un nombre de secondes"},
        {{"--budget", ""}, false, 0, "--budget attend un nombre de secondes"},
        {{"--budget="}, false, 0, "--budget attend un nombre de secondes"},
        {{"--budget", "abc"}, false, 0, "--budget attend un nombre de secondes, pas « abc »"},
        {{"--budget", "0.5s"}, false, 0, "--budget attend un nombre de secondes, pas « 0.5s »"},
        {{"--budget", "nan"}, false, 0, "--budget attend un nombre de secondes, pas « nan »"},
        {{"--budget", "inf"}, false, 0, "--budget attend un nombre de secondes, pas « inf »"},
        {{"--budget", "1e999"}, false, 0, "--budget attend un nombre de secondes, pas « 1e999 »"},
        {{"--budget", "0"},
         false,
         0,
         "--budget 0 : le budget doit être au-dessus de 0 et d'au plus 3600 secondes"},
        {{"--budget=-1"},
         false,
         0,
         "--budget -1 : le budget doit être au-dessus de 0 et d'au plus 3600 secondes"},
        {{"--budget", "3601"},
         false,
         0,
         "--budget 3601 : le budget doit être au-dessus de 0 et d'au plus 3600 secondes"},
        {{"--profondeur", "3"},
         false,
         0,
         "argument inconnu « --profondeur » (permis : --budget SECONDES, --niveau 1..8, "
         "--evaluation manuelle|apprise)"},
    };
    for (const CasArguments &c : cas) {
        std::string nom;
        for (const char *a : c.arguments) nom += std::string(a) + " ";
        SCOPED_TRACE(nom);
        Reglages r;
        // The value also matters on accepted rows: the empty command line expects 0.1, so a
        // successful read must put back the default for an option that is not given, not keep what
        // the caller had.
        r.budgetSecondes = 42; // untouched when refused
        // Starts as an empty string, so a refusal that wrote no message fails the comparison below
        // instead of reading uninitialised bytes.
        char message[256] = "";
        // For the row without arguments the count is 0 and data() may be null, so the array must
        // not be read before the count is checked.
        const bool ok = fort::lireReglages(int(c.arguments.size()), c.arguments.data(), r, message,
                                           sizeof message);
        EXPECT_EQ(ok, c.accepte);
        if (c.accepte) {
            // Tolerates a few units in the last place, since the value comes from parsed text such
            // as 1e-3 and is compared with a compiled literal.
            EXPECT_DOUBLE_EQ(r.budgetSecondes, c.budget);
        } else {
            EXPECT_EQ(std::string(message), c.message);
            EXPECT_EQ(r.budgetSecondes, 42);
        }
    }
}

// The level and the evaluation, alone and with the budget; a refusal leaves every setting as it
// was.
struct CasNiveau {
    std::vector<const char *> arguments;
    bool accepte;
    int niveau;          // when accepted
    bool manuelle;       //
    double budget;       //
    std::string message; // when refused
};

// A level is made of digits alone: 05 reads as 5, while a leading space, a plus sign, a decimal
// point or a trailing letter makes it unreadable. -1 is still read as a number and gets the range
// message, whereas the twenty-digit value is refused as unreadable. Option names and evaluation
// words must match exactly: --niveaux, -niveau and Manuelle are all refused.
TEST(ReglagesFort, LitLeNiveauEtLEvaluation) {
    // Options may come in any order. In the row with level 3 followed by budget 0, the level is
    // valid but the budget is not, and the level must still be 6 afterwards: nothing may reach the
    // caller's settings until the whole line has been accepted.
    const CasNiveau cas[] = {
        {{}, true, 8, false, 0.1, ""},
        {{"--niveau", "1"}, true, 1, false, 0.1, ""},
        {{"--niveau", "8"}, true, 8, false, 0.1, ""},
        {{"--niveau=3"}, true, 3, false, 0.1, ""},
        {{"--niveau", "05"}, true, 5, false, 0.1, ""},
        {{"--niveau", "2", "--niveau", "7"}, true, 7, false, 0.1, ""},
        {{"--budget", "2", "--niveau", "3"}, true, 3, false, 2.0, ""},
        {{"--niveau=4", "--budget=0.5", "--evaluation", "manuelle"}, true, 4, true, 0.5, ""},
        {{"--evaluation", "manuelle"}, true, 8, true, 0.1, ""},
        {{"--evaluation=apprise"}, true, 8, false, 0.1, ""},
        {{"--evaluation", "manuelle", "--evaluation", "apprise"}, true, 8, false, 0.1, ""},
        {{"--niveau"}, false, 0, false, 0, "--niveau attend un niveau de 1 à 8"},
        {{"--niveau", ""}, false, 0, false, 0, "--niveau attend un niveau de 1 à 8"},
        {{"--niveau="}, false, 0, false, 0, "--niveau attend un niveau de 1 à 8"},
        {{"--niveau", "fort"},
         false,
         0,
         false,
         0,
         "--niveau attend un niveau de 1 à 8, pas « fort »"},
        {{"--niveau", "3.5"},
         false,
         0,
         false,
         0,
         "--niveau attend un niveau de 1 à 8, pas « 3.5 »"},
        {{"--niveau", " 3"}, false, 0, false, 0, "--niveau attend un niveau de 1 à 8, pas «  3 »"},
        {{"--niveau", "+3"}, false, 0, false, 0, "--niveau attend un niveau de 1 à 8, pas « +3 »"},
        {{"--niveau", "3x"}, false, 0, false, 0, "--niveau attend un niveau de 1 à 8, pas « 3x »"},
        {{"--niveau", "99999999999999999999"},
         false,
         0,
         false,
         0,
         "--niveau attend un niveau de 1 à 8, pas « 99999999999999999999 »"},
        {{"--niveau", "0"}, false, 0, false, 0, "--niveau 0 : le niveau va de 1 à 8"},
        {{"--niveau=9"}, false, 0, false, 0, "--niveau 9 : le niveau va de 1 à 8"},
        {{"--niveau", "-1"}, false, 0, false, 0, "--niveau -1 : le niveau va de 1 à 8"},
        {{"--niveau", "3", "--budget", "0"},
         false,
         0,
         false,
         0,
         "--budget 0 : le budget doit être au-dessus de 0 et d'au plus 3600 secondes"},
        {{"--evaluation"}, false, 0, false, 0, "--evaluation attend manuelle ou apprise"},
        {{"--evaluation="}, false, 0, false, 0, "--evaluation attend manuelle ou apprise"},
        {{"--evaluation", "Manuelle"},
         false,
         0,
         false,
         0,
         "--evaluation attend manuelle ou apprise, pas « Manuelle »"},
        {{"--evaluation", "manuelle", "--niveau", "x"},
         false,
         0,
         false,
         0,
         "--niveau attend un niveau de 1 à 8, pas « x »"},
        {{"--niveaux", "3"},
         false,
         0,
         false,
         0,
         "argument inconnu « --niveaux » (permis : --budget SECONDES, --niveau 1..8, "
         "--evaluation manuelle|apprise)"},
        {{"-niveau=3"},
         false,
         0,
         false,
         0,
         "argument inconnu « -niveau=3 » (permis : --budget SECONDES, --niveau 1..8, "
         "--evaluation manuelle|apprise)"},
    };
    for (const CasNiveau &c : cas) {
        std::string nom;
        for (const char *a : c.arguments) nom += std::string(a) + " ";
        SCOPED_TRACE(nom);
        Reglages r;
        r.budgetSecondes = 42; // untouched when refused
        // 6 and true differ from the defaults 8 and false, and no accepted row expects level 6, so
        // a default that was not restored shows up as clearly as a refusal that wrote something.
        r.niveau = 6;
        r.evaluationManuelle = true;
        char message[256] = "";
        const bool ok = fort::lireReglages(int(c.arguments.size()), c.arguments.data(), r, message,
                                           sizeof message);
        EXPECT_EQ(ok, c.accepte);
        if (c.accepte) {
            EXPECT_EQ(r.niveau, c.niveau);
            EXPECT_EQ(r.evaluationManuelle, c.manuelle);
            EXPECT_DOUBLE_EQ(r.budgetSecondes, c.budget);
        } else {
            EXPECT_EQ(std::string(message), c.message);
            EXPECT_EQ(r.budgetSecondes, 42);
            EXPECT_EQ(r.niveau, 6);
            EXPECT_TRUE(r.evaluationManuelle);
        }
    }
}

// The clock is given as time left, increment and limit for the move, in milliseconds, with -1 for
// no clock or no limit. The budget is in seconds and the expected time in milliseconds.
struct CasTemps {
    Pendule pendule;
    double budget;
    int64_t attendu;
};

// With a clock, the share of the clock replaces the budget: 60000 / 20 = 3000, and an increment of
// 1000 adds 800. The limit is then reduced by 25 ms or by a tenth, whichever is more: 100 gives
// 75, not 90, and 2000 gives 1800, not 1975. The floor of 1 ms comes last and wins even over a
// limit of 0.
TEST(ReglagesFort, PartDuTempsParCoup) {
    const CasTemps cas[] = {
        {{-1, 0, -1}, 0.1, 100},           // no clock, no limit: the budget
        {{-1, 0, -1}, 2.5, 2500},          //
        {{-1, 0, 2000}, 0.1, 100},         // a limit far above the budget
        {{-1, 0, 100}, 0.1, 75},           // the limit less 25 ms
        {{-1, 0, 2000}, 5.0, 1800},        // the limit less a tenth
        {{60000, 0, 60000}, 0.1, 3000},    // a twentieth of the clock
        {{60000, 1000, 61000}, 0.1, 3800}, // and most of the increment
        {{1000, 0, 1000}, 0.1, 50},        //
        {{200, 0, 30}, 0.1, 5},            // 200/20 = 10, capped at 30 - 25
        {{10, 0, 10}, 0.1, 1},             // nothing sensible left: 1 ms, the first iteration
        {{-1, 0, 0}, 0.1, 1},              //
    };
    for (const CasTemps &c : cas) {
        SCOPED_TRACE(::testing::Message() << c.pendule.resteMs << " " << c.pendule.incrementMs
                                          << " " << c.pendule.parCoupMs << " " << c.budget);
        Reglages r;
        r.budgetSecondes = c.budget;
        EXPECT_EQ(fort::tempsPourCoup(c.pendule, r), c.attendu);
    }
}

// Whatever the clock and the budget, a move never takes its whole limit.
TEST(ReglagesFort, JamaisPlusQueLaLimiteDuCoup) {
    // Shared by the time left and the limit. 26 is the smallest limit that leaves anything once 25
    // ms are taken off, and INT32_MAX exercises sums and products that could overflow 32 bits.
    const int32_t valeurs[] = {-1, 1, 2, 26, 50, 100, 999, 1000, 30000, 3600000, INT32_MAX};
    const double budgets[] = {0.001, 0.1, 1, 3600};
    for (int32_t reste : valeurs)
        for (int32_t increment : {0, 1, 100, 5000, INT32_MAX})
            for (int32_t parCoup : valeurs)
                for (double budget : budgets) {
                    // -1 means no limit here, so there is nothing to compare the time with.
                    if (parCoup < 0) continue;
                    Reglages r;
                    r.budgetSecondes = budget;
                    const int64_t ms = fort::tempsPourCoup(Pendule{reste, increment, parCoup}, r);
                    EXPECT_GE(ms, 1);
                    // With a limit of 1 the floor of 1 ms uses all of it, so the strict comparison
                    // can only hold from 2 up.
                    if (parCoup >= 2) {
                        EXPECT_LT(ms, parCoup) << reste << " " << increment;
                    }
                }
}

} // namespace

namespace {

// Less time in the open game, more where the games are decided, the usual near the end; the
// limit of the move still holds at any share.
TEST(ReglagesFort, TempsSelonLaPhase) {
    // The first number is the bound on the moves left, which falls as the game goes on; the second
    // is a percentage of the usual time. The pairs 25 and 24, then 13 and 12, sit on either side
    // of each change of share.
    const struct {
        int borne, part;
    } phases[] = {{38, 30}, {25, 30}, {24, 200}, {13, 200}, {12, 100}, {1, 100}};
    for (const auto &c : phases) EXPECT_EQ(fort::partSelonLaPhase(c.borne), c.part) << c.borne;
    Reglages r;
    // The default budget of 0.1 s is 100 ms, so the share reads directly as milliseconds here.
    EXPECT_EQ(fort::tempsPourCoup(Pendule{-1, 0, -1}, r, 30), 30);
    EXPECT_EQ(fort::tempsPourCoup(Pendule{-1, 0, -1}, r, 200), 200);
    // The share applies to the clock's part too: 60000 / 20 = 3000, doubled to 6000, well under
    // the reduced limit of 54000.
    EXPECT_EQ(fort::tempsPourCoup(Pendule{60000, 0, 60000}, r, 200), 6000);
    // The share has to be applied before the cap: 100 doubled is 200, cut to 125. Capping first
    // would leave 100, and doubling it would then overrun the limit of 150.
    EXPECT_EQ(fort::tempsPourCoup(Pendule{-1, 0, 150}, r, 200), 125); // the limit less 25 ms
}

} // namespace

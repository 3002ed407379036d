// The referee speaks the user's language: the same game, tournament, standings and error under
// several locales, French where the locale says French and English otherwise (the C and POSIX
// locales included, LANGUAGE ignored there as everywhere in GNU programs); the players' own output
// is the same in both; the record file is the same in both.
#include "arbitre_essai.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using namespace essais;

struct Locale {
    const char *nom;
    std::vector<std::pair<const char *, const char *>> variables; // nullptr: unset
    bool francais;
};

const std::vector<Locale> LOCALES = {
    {"LANGUAGE=fr under C.UTF-8", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "fr"}}, true},
    {"LANG=fr_FR.UTF-8, installed or not",
     {{"LC_ALL", nullptr},
      {"LC_MESSAGES", nullptr},
      {"LANGUAGE", nullptr},
      {"LANG", "fr_FR.UTF-8"}},
     true},
    {"LC_MESSAGES=fr_CA.UTF-8 over LANG=en_US.UTF-8",
     {{"LC_ALL", nullptr},
      {"LC_MESSAGES", "fr_CA.UTF-8"},
      {"LANGUAGE", nullptr},
      {"LANG", "en_US.UTF-8"}},
     true},
    {"LANGUAGE=en under C.UTF-8", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "en"}}, false},
    {"C, where LANGUAGE=fr is ignored", {{"LC_ALL", "C"}, {"LANGUAGE", "fr"}}, false},
    {"POSIX",
     {{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANGUAGE", nullptr}, {"LANG", "POSIX"}},
     false},
    {"nothing set",
     {{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANGUAGE", nullptr}, {"LANG", nullptr}},
     false},
    {"de_DE.UTF-8, not translated", {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", nullptr}}, false},
};

void parler(const Locale &l) {
    for (const auto &[variable, valeur] : l.variables)
        valeur ? setenv(variable, valeur, 1) : unsetenv(variable);
}

// Each of these words is in the command's whole output (standard output and standard error) in
// its language, and none of the other language's.
struct Commande {
    const char *nom;
    std::vector<std::string> arguments;
    int statut;
    std::vector<std::string> francais, anglais;
};

class Langues : public Arbitre {};

TEST_F(Langues, LaLangueSuitLaLocale) {
    const std::string partie = dossier + "/partie.jsonl";
    const std::string tournoi = dossier + "/tournoi.jsonl";
    const std::vector<Commande> commandes = {
        {"game",
         {"--graine", "3", "--partie", partie, "ia_glouton", "ia_discret"},
         0,
         {"Fin de la partie après ", "Vainqueur : "},
         {"Game over after ", "Winner: "}},
        {"tournament",
         {"tournoi", "ia_glouton", "ia_discret", "--parties", "1", "--jobs", "1", "--sortie",
          tournoi},
         0,
         {"Tournoi : 2 joueurs, 2 parties", "Partie 1/2 : ", "Classement (2 parties)"},
         {"Tournament: 2 players, 2 games", "Game 1/2: ", "Standings (2 games)"}},
        {"standings",
         {"classement", tournoi},
         0,
         {"Classement (2 parties)", "Rang  Joueur", "Nulles %", "1,0"},
         {"Standings (2 games)", "Rank  Player", "Draws %", "1.0"}},
        {"error",
         {"ia_glouton", "ia_qui_n_existe_pas"},
         2,
         {"arbitre : joueur introuvable : ia_qui_n_existe_pas"},
         {"arbitre: player not found: ia_qui_n_existe_pas"}},
        {"help",
         {"tournoi", "--help"},
         0,
         {"Utilisation : ", "Arguments :", "chaque paire joue chaque ouverture"},
         {"Usage: ", "Positionals:", "each pair plays each opening"}},
    };
    for (const Locale &l : LOCALES) {
        parler(l);
        std::filesystem::remove(partie);
        std::filesystem::remove(tournoi);
        for (const Commande &c : commandes) {
            const Execution e = arbitre(c.arguments);
            const std::string tout = e.out + e.err;
            EXPECT_EQ(e.statut, c.statut) << l.nom << ", " << c.nom << ":\n" << tout;
            for (const std::string &mot : l.francais ? c.francais : c.anglais)
                EXPECT_NE(tout.find(mot), std::string::npos)
                    << l.nom << ", " << c.nom << ": \"" << mot << "\" missing from:\n"
                    << tout;
            for (const std::string &mot : l.francais ? c.anglais : c.francais)
                EXPECT_EQ(tout.find(mot), std::string::npos)
                    << l.nom << ", " << c.nom << ": \"" << mot << "\" in:\n"
                    << tout;
        }
    }
}

// The record file without what the clock measured (dates and durations), a JSON line per game.
std::string sansMesures(const std::string &record) {
    std::istringstream lignes(record);
    std::string r;
    for (std::string ligne; std::getline(lignes, ligne);) {
        nlohmann::json j = nlohmann::json::parse(ligne);
        j.erase("date");
        j.erase("temps");
        if (j.contains("coups"))
            for (auto &c : j["coups"]) c.erase("duree");
        r += j.dump() + "\n";
    }
    return r;
}

// A game's log without the host's own lines (a refused answer), which follow the language.
std::string sansLignesDeLHote(const std::string &journal) {
    std::istringstream lignes(journal);
    std::string r;
    for (std::string ligne; std::getline(lignes, ligne);)
        if (ligne.find("| Coup refusé (essai ") == std::string::npos &&
            ligne.find("| Move refused (try ") == std::string::npos)
            r += ligne + "\n";
    return r;
}

// What the players print and what the files hold do not depend on the language: the same
// tournament's players' logs, records (what the clock measured apart) and CSV are the same bytes
// in French and in English.
TEST_F(Langues, LesJoueursEtLesFichiersNeChangentPas) {
    std::map<std::string, std::string> vus[2];
    for (int anglais = 0; anglais < 2; ++anglais) {
        parler(LOCALES[anglais ? 3 : 0]);
        const std::string d = dossier + (anglais ? "/en" : "/fr");
        std::filesystem::create_directories(d);
        const Execution e =
            arbitre({"tournoi", "ia_paliers", "ia_isoleur", "ia_gardien", "--parties", "1",
                     "--jobs", "1", "--graine", "5", "--sortie", d + "/parties.jsonl",
                     "--csv=" + d + "/c.csv", "--journaux", d + "/journaux"});
        ASSERT_EQ(e.statut, 0) << e.err;
        for (const auto &f : std::filesystem::recursive_directory_iterator(d)) {
            if (!f.is_regular_file()) continue;
            const std::string nom = std::filesystem::relative(f.path(), d);
            const std::string texte = lire(f.path());
            vus[anglais][nom] = nom == "parties.jsonl" ? sansMesures(texte)
                                : nom == "c.csv"       ? texte
                                                       : sansLignesDeLHote(texte);
        }
    }
    ASSERT_EQ(vus[0].size(), 8u);
    for (const auto &[nom, texte] : vus[0]) EXPECT_TRUE(texte == vus[1][nom]) << nom;
}

} // namespace

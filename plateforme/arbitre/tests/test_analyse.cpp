// arbitre analyser and the analysis in records: the record's key "analyse" written, read back and
// refused when it does not fit its game; the marks on the moves; the record file rewritten with
// every other line kept byte for byte, under its lock, and left untouched on every error; and,
// when the referee is built with the strong player, its analysis of games near their end against
// a plain exhaustive search.
#include "arbitre_essai.h"
#include "commandes/terminer.h"
#include "fin_de_partie.h"
#include "rapports/analyseur.h"
#include "registres/evaluation.h"

#include <nlohmann/json.hpp>

#include <dirent.h>
#include <sys/stat.h>

namespace {

using namespace essais;
using nlohmann::json;

// A stand-in for the strong player, quick and predictable: the stack difference for yellow (a
// stack worth one and a half, so that losing one is marked), the
// first legal move, the result proven where no move is left.
Evaluation simple(const Position &p, const ReglageAnalyse &r) {
    const Score s = evaluerScore(p);
    const ListeCoups l = getCoupsLegaux(p);
    Evaluation e;
    e.valeur = 150 * (int(s.nbJaunes) - int(s.nbRouges)) + r.profondeur;
    e.aCoup = l.nombre > 0;
    if (e.aCoup) e.meilleur = l.coups[0];
    e.prouve = l.nombre == 0;
    if (e.prouve) e.resultat = plateau::vainqueur(s);
    e.profondeur = r.profondeur;
    return e;
}

// The game these tests analyse, a few moves from its end.
Partie partieCourte() {
    return fin_de_partie::partieDepuis(fin_de_partie::positionProcheDeLaFin(1, 2000));
}

std::vector<Position> positionsDe(const Partie &p) {
    std::vector<Position> r{p.depart};
    for (const CoupJoue &c : p.coups)
        r.push_back(jouerCoup(r.back(), c.coup.origine, c.coup.destination));
    return r;
}

std::vector<std::string> fichiersDe(const std::string &dossier) {
    std::vector<std::string> r;
    DIR *d = opendir(dossier.c_str());
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.' || (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")))
            r.push_back(e->d_name);
    closedir(d);
    std::sort(r.begin(), r.end());
    return r;
}

class Analyse : public Arbitre {
  protected:
    // analyser in this process, its outputs captured at the descriptor level.
    Execution analyserIci(const std::string &fichier, int n, Analyseur a, ReglageAnalyse r = {}) {
        const std::string out = dossier + "/out", err = dossier + "/err";
        fflush(stdout);
        fflush(stderr);
        const int sauveOut = dup(1), sauveErr = dup(2);
        const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(fdOut, 1);
        dup2(fdErr, 2);
        close(fdOut);
        close(fdErr);
        const int statut = terminer(analyser(fichier, n, r, a));
        fflush(stdout);
        fflush(stderr);
        dup2(sauveOut, 1);
        dup2(sauveErr, 2);
        close(sauveOut);
        close(sauveErr);
        return {lire(out), lire(err), statut};
    }

    // A record file of four lines around the game analysed (line 3): settings, a game written by
    // hand with its own spacing, an empty line, and a last game without an end of line.
    std::string fichierMixte(const Partie &analysee) {
        const Partie autre =
            fin_de_partie::partieDepuis(fin_de_partie::positionProcheDeLaFin(2, 2000), 1);
        Reglages r;
        r.joueurs = {"ia_jaune", "ia_rouge"};
        std::string espacee = versJson(autre);
        for (size_t p = 0; (p = espacee.find(",\"", p)) != std::string::npos; p += 3)
            espacee.replace(p, 2, ",  \"");
        const std::string fichier = dossier + "/mixte.jsonl";
        std::ofstream(fichier, std::ios::binary) << reglagesVersJson(r) << "\n"
                                                 << espacee << "\n"
                                                 << versJson(analysee) << "\n\n"
                                                 << versJson(autre);
        return fichier;
    }
};

TEST_F(Analyse, EnregistrementAvecEtSansAnalyse) {
    Partie p = partieCourte();
    ASSERT_GE(p.coups.size(), 3u);
    // Without an analysis, nothing of it is written and the record reads as before.
    EXPECT_EQ(versJson(p).find("analyse"), std::string::npos);
    Partie relue;
    ASSERT_FALSE(depuisJson(versJson(p), relue));
    EXPECT_TRUE(relue.analyse.empty());
    for (const Position &position : positionsDe(p)) p.analyse.push_back(simple(position, {3, 0}));
    p.analyse[1].valeur = -VALEUR_GAGNEE + 4;
    p.analyse[1].prouve = true;
    p.analyse[1].resultat = ROUGE;
    ASSERT_FALSE(depuisJson(versJson(p), relue));
    ASSERT_FALSE(verifierPartie(relue));
    ASSERT_EQ(relue.analyse.size(), p.analyse.size());
    for (size_t k = 0; k < p.analyse.size(); ++k) {
        const Evaluation &a = p.analyse[k], &b = relue.analyse[k];
        EXPECT_EQ(std::tie(a.valeur, a.aCoup, a.meilleur.origine, a.meilleur.destination, a.prouve,
                           a.resultat, a.profondeur),
                  std::tie(b.valeur, b.aCoup, b.meilleur.origine, b.meilleur.destination, b.prouve,
                           b.resultat, b.profondeur))
            << "position " << k;
    }
    EXPECT_EQ(json::parse(versJson(p))["analyse"][1],
              json::parse(R"({"valeur": -29996, "coup": [)" +
                          std::to_string(p.analyse[1].meilleur.origine) + "," +
                          std::to_string(p.analyse[1].meilleur.destination) +
                          R"(], "resultat": "rouge", "profondeur": 3})"));
}

// Every way an analysis can fail to fit its game is refused by the one reader, with the line.
TEST_F(Analyse, AnalyseMalFormeeRefusee) {
    Partie p = partieCourte();
    for (const Position &position : positionsDe(p)) p.analyse.push_back(simple(position, {}));
    const size_t fin = p.analyse.size() - 1;
    const Coup premier = p.analyse[0].meilleur;
    // An illegal move of position 0: from a legal move's origin to the first cell it cannot go.
    const ListeCoups l = getCoupsLegaux(p.depart);
    Coup illegal = premier;
    for (uint8_t c = 0; c < NB_COLONNES; ++c)
        if (std::none_of(l.coups, l.coups + l.nombre, [&](const Coup &k) {
                return k.origine == premier.origine && k.destination == c;
            })) {
            illegal.destination = c;
            break;
        }
    const std::string debut = "partie incohérente : analyse, position ";
    struct Cas {
        std::string nom;
        std::function<void(json &)> changer;
        std::string raison;
    } cas[] = {
        {"trop courte", [](json &a) { a.erase(a.size() - 1); },
         "partie incohérente : l'analyse a " + std::to_string(fin) + " position(s), la partie " +
             std::to_string(fin + 1)},
        {"trop longue", [](json &a) { a.push_back(a.back()); },
         "partie incohérente : l'analyse a " + std::to_string(fin + 2) +
             " position(s), la partie " + std::to_string(fin + 1)},
        {"coup illégal",
         [&](json &a) {
             a[0]["coup"] = {illegal.origine, illegal.destination};
         },
         debut + "0 : meilleur coup " + std::to_string(illegal.origine) + "-" +
             std::to_string(illegal.destination) + " illégal"},
        {"coup manquant", [](json &a) { a[0]["coup"] = nullptr; },
         debut + "0 : meilleur coup manquant"},
        {"coup à la fin",
         [&](json &a) {
             a[fin]["coup"] = {premier.origine, premier.destination};
         },
         debut + std::to_string(fin) + " : un meilleur coup là où aucun coup n'est permis"},
        {"fin non prouvée", [&](json &a) { a[fin]["resultat"] = nullptr; },
         debut + std::to_string(fin) + " : le résultat ne suit pas la position finale"},
        {"fin contredite",
         [&](json &a) { a[fin]["resultat"] = p.resultat == JAUNE ? "rouge" : "jaune"; },
         debut + std::to_string(fin) + " : le résultat ne suit pas la position finale"},
        {"valeur trop grande", [](json &a) { a[0]["valeur"] = 30001; },
         "enregistrement invalide : analyse : valeur invalide : 30001"},
        {"valeur fractionnaire", [](json &a) { a[0]["valeur"] = 1.5; },
         "enregistrement invalide : analyse : valeur invalide : 1.5"},
        {"profondeur négative", [](json &a) { a[0]["profondeur"] = -1; },
         "enregistrement invalide : analyse : profondeur invalide : -1"},
        {"case hors du plateau",
         [](json &a) {
             a[0]["coup"] = {0, 48};
         },
         "enregistrement invalide : analyse : case invalide : 48"},
        {"coup à trois cases",
         [](json &a) {
             a[0]["coup"] = {0, 1, 2};
         },
         "enregistrement invalide : analyse : coup invalide : [0,1,2]"},
        {"résultat inconnu", [](json &a) { a[0]["resultat"] = "bleu"; },
         "enregistrement invalide : analyse : résultat inconnu : \"bleu\""},
        {"valeur manquante", [](json &a) { a[0].erase("valeur"); },
         "enregistrement invalide : [json.exception.out_of_range.403] key 'valeur' not found"},
        {"pas une liste", [](json &a) { a = json::object(); },
         "enregistrement invalide : analyse : liste attendue"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        json j = json::parse(versJson(p));
        c.changer(j["analyse"]);
        const std::string fichier = dossier + "/mal.jsonl";
        std::ofstream(fichier, std::ios::trunc) << versJson(partieCourte()) << "\n"
                                                << j.dump() << "\n";
        Registre r;
        EXPECT_EQ(lireRegistre(fichier, r).raison, fichier + ", ligne 2 : " + c.raison);
    }
}

TEST(Marques, SelonLaPerteDuJoueur) {
    auto e = [](int32_t valeur, int prouve = -1) {
        Evaluation r;
        r.valeur = valeur;
        r.prouve = prouve >= 0;
        if (r.prouve) r.resultat = prouve;
        return r;
    };
    const CoupJoue jaune{JAUNE, 0, {0, 1}, false, 0}, rouge{ROUGE, 0, {0, 1}, false, 0};
    struct Cas {
        Evaluation avant, apres;
        CoupJoue coup;
        std::string marque;
    } cas[] = {
        {e(50), e(-50), jaune, ""}, // one stack lost: not more than one
        {e(50), e(-51), jaune, "?!"},
        {e(50), e(-150), jaune, "?!"}, // two stacks: not more than two
        {e(50), e(-151), jaune, "?"},
        {e(-50), e(51), rouge, "?!"},         // red loses when yellow's value goes up
        {e(-50), e(-300), rouge, ""},         // a gain is no loss
        {e(29990, JAUNE), e(900), jaune, ""}, // a win counts as ten stacks at most
        {e(29990, JAUNE), e(500), jaune, "?"},
        {e(29990, JAUNE), e(0, VIDE), jaune, "?"},
        {e(0, VIDE), e(-29990, ROUGE), jaune, "??"},
        {e(29990, JAUNE), e(-29990, ROUGE), jaune, "??"},
        {e(-900), e(-29990, ROUGE), jaune, ""}, // nothing proven before: a loss of one stack
        {e(0, VIDE), e(29980, JAUNE), rouge, "??"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::to_string(c.avant.valeur) + " -> " + std::to_string(c.apres.valeur));
        EXPECT_EQ(marqueDuCoup({c.avant, c.apres}, {c.coup}, 1), c.marque);
    }
    EXPECT_EQ(marqueDuCoup({e(0)}, {}, 0), "");
}

TEST(Marques, TexteDesValeurs) {
    const std::pair<int32_t, std::string> cas[] = {
        {0, "+0,00"},
        {125, "+1,25"},
        {-5, "-0,05"},
        {-1230, "-12,30"},
        {29000, "+290,00"},
        {29001, "jaune gagne en 999"},
        {30000, "jaune a gagné"},
        {-30000, "rouge a gagné"},
        {-29988, "rouge gagne en 12"},
    };
    for (const auto &[valeur, texte] : cas) EXPECT_EQ(texteValeur(valeur), texte) << valeur;
    // The same for the page, in words.
    const std::pair<int32_t, std::string> mots[] = {
        {0, "égalité"},
        {150, "jaune mène de 1,5 pile"},
        {-125, "rouge mène de 1,25 pile"},
        {-5, "rouge mène de 0,05 pile"},
        {200, "jaune mène de 2 piles"},
        {-1230, "rouge mène de 12,3 piles"},
        {29001, "jaune gagne en 999 coups"},
        {-29999, "rouge gagne en 1 coup"},
        {30000, "jaune a gagné"},
    };
    for (const auto &[valeur, texte] : mots) EXPECT_EQ(texteValeurEnMots(valeur), texte) << valeur;
}

// The game's line gains its analysis; every other line, the settings, a hand-spaced game, an
// empty line and a last line without its end, is kept byte for byte; analysed again, the new
// analysis replaces the old.
TEST_F(Analyse, LigneRemplaceeLesAutresGardees) {
    const Partie p = partieCourte();
    const std::string fichier = fichierMixte(p);
    chmod(fichier.c_str(), 0640);
    const std::string avant = lire(fichier);
    const size_t debut = avant.find(versJson(p)), fin = debut + versJson(p).size();
    for (int32_t profondeur : {2, 5}) {
        SCOPED_TRACE(profondeur);
        const Execution e = analyserIci(fichier, 2, simple, {profondeur, 0});
        EXPECT_EQ(e.statut, 0) << e.err;
        EXPECT_EQ(e.err, "");
        const std::string apres = lire(fichier);
        const std::string ligne = apres.substr(debut, apres.size() - avant.size() + fin - debut);
        EXPECT_EQ(apres.substr(0, debut), avant.substr(0, debut));
        EXPECT_EQ(apres.substr(debut + ligne.size()), avant.substr(fin));
        json attendu = json::parse(versJson(p));
        std::vector<Evaluation> analyse;
        for (const Position &position : positionsDe(p))
            analyse.push_back(simple(position, {profondeur, 0}));
        attendu["analyse"] = analyseVersJson(analyse);
        EXPECT_EQ(ligne, attendu.dump());
        struct stat s;
        ASSERT_EQ(stat(fichier.c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 0777, 0640u);
    }
    Registre r;
    ASSERT_FALSE(lireRegistre(fichier, r));
    ASSERT_EQ(r.parties.size(), 3u);
    EXPECT_EQ(r.parties[1].analyse.size(), p.coups.size() + 1);
    EXPECT_EQ(fichiersDe(dossier), (std::vector<std::string>{"err", "mixte.jsonl", "out"}));
}

// What is printed: a line per move with the value after it, the best move its mover had and its
// mark, the start first, and where the analysis went.
TEST_F(Analyse, LignesAffichees) {
    Partie p = partieCourte();
    ajouterLigne(record(), versJson(p));
    const Execution e = analyserIci(record(), 0, simple, {0, 500});
    EXPECT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.err, "");
    std::string attendu = "Analyse de la partie 1 de " + record() +
                          " : ia_jaune (jaune) contre ia_rouge (rouge), 0,5 s par position\n"
                          "Valeurs en piles, pour jaune ; meilleur : le meilleur coup qu'avait "
                          "le joueur.\n";
    // Moves 1 and 2 each lose a stack and a half for their mover; the last leaves the game won.
    const std::string lignes = "Départ               +3,00\n"
                               "   1. jaune 0-2      +1,50              ?! meilleur 0-2\n"
                               "   2. rouge 2-6      +3,00              ?! meilleur 2-6\n"
                               "   3. jaune 12-13    +4,50                 meilleur 12-13\n"
                               "   4. rouge 15-16    +3,00                 meilleur 15-16  "
                               "prouvé : jaune gagne\n";
    EXPECT_EQ(e.out, attendu + lignes + "Analyse écrite dans " + record() + ".\n");
}

// Errors: the file untouched, nothing left beside it, and the reason said.
TEST_F(Analyse, ErreursLaissentLeFichierIntact) {
    const Partie p = partieCourte();
    ajouterLigne(record(), versJson(p));
    const std::string valide = lire(record());
    const std::string invalide = dossier + "/invalide.jsonl";
    std::ofstream(invalide) << versJson(p) << "\n{\"version\": 1}\n";
    const std::string contenuInvalide = lire(invalide);
    struct Cas {
        std::string fichier;
        int n;
        std::string erreur;
    } cas[] = {
        {dossier + "/absent.jsonl", 0,
         "arbitre : " + dossier + "/absent.jsonl : No such file or directory ; fichier inchangé\n"},
        {record(), 2,
         "arbitre : " + record() + " contient 1 partie(s), pas de partie 2 ; fichier inchangé\n"},
        {invalide, 1,
         "arbitre : " + invalide +
             ", ligne 2 : enregistrement invalide : [json.exception.out_of_range.403] key "
             "'jaune' not found ; fichier inchangé\n"},
        {dossier, 1,
         "arbitre : " + dossier +
             " n'est pas un fichier ordinaire (c'est un dossier) : un fichier ordinaire est "
             "attendu ; fichier inchangé\n"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.fichier);
        const Execution e = analyserIci(c.fichier, c.n, simple);
        EXPECT_EQ(e.statut, 1);
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err, c.erreur);
    }
    EXPECT_EQ(lire(record()), valide);
    EXPECT_EQ(lire(invalide), contenuInvalide);
    EXPECT_EQ(fichiersDe(dossier),
              (std::vector<std::string>{"err", "invalide.jsonl", "out", "parties.jsonl"}));

    // Another referee writing to the file holds its lock: refused, then allowed once it is gone.
    Ecriture autre;
    ASSERT_FALSE(ouvrirEcriture(record(), autre));
    Execution e = analyserIci(record(), 1, simple);
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.err, "arbitre : " + record() +
                         " est déjà utilisé par un autre arbitre ; fichier inchangé\n");
    EXPECT_EQ(lire(record()), valide);
    fermerEcriture(autre);
    EXPECT_EQ(analyserIci(record(), 1, simple).statut, 0);
    EXPECT_NE(lire(record()), valide);
}

// A link to the record: the file it names gets the analysis, the link stays a link.
TEST_F(Analyse, LienSuivi) {
    ajouterLigne(record(), versJson(partieCourte()));
    const std::string lien = dossier + "/lien.jsonl";
    ASSERT_EQ(symlink(record().c_str(), lien.c_str()), 0);
    EXPECT_EQ(analyserIci(lien, 1, simple).statut, 0);
    struct stat s;
    ASSERT_EQ(lstat(lien.c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
    EXPECT_NE(lire(record()).find("\"analyse\""), std::string::npos);
}

// Built without the strong player, the referee says so and touches nothing.
TEST_F(Analyse, SansLeJoueurFort) {
    ajouterLigne(record(), versJson(partieCourte()));
    const std::string avant = lire(record());
    const Execution e = analyserIci(record(), 1, nullptr);
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.err, "arbitre : l'analyse n'est pas construite dans cet arbitre : elle vient de "
                     "ia_fort, qui doit être parmi les joueurs construits (VASKOR_JOUEURS)\n");
    EXPECT_EQ(lire(record()), avant);
}

// The strong player's analysis of games near their end, through the referee's command line:
// every position proven, with the result the exhaustive search finds, and each best move one that
// keeps that result.
TEST_F(Analyse, FinsDePartieContreLaRechercheExhaustive) {
    if (analyseurFort() == nullptr) GTEST_SKIP() << "arbitre construit sans ia_fort";
    for (uint32_t graine : {1u, 2u, 3u, 4u}) {
        for (int choix : {0, 1}) {
            SCOPED_TRACE("graine " + std::to_string(graine) + ", choix " + std::to_string(choix));
            const Partie p = fin_de_partie::partieDepuis(
                fin_de_partie::positionProcheDeLaFin(graine, 20000), choix);
            std::remove(record().c_str());
            ASSERT_FALSE(ajouterLigne(record(), versJson(p)));
            const Execution e = arbitre({"analyser", record(), "--profondeur", "40"});
            ASSERT_EQ(e.statut, 0) << e.err;
            EXPECT_EQ(e.err, "");
            EXPECT_EQ(std::count(e.out.begin(), e.out.end(), '\n'), long(p.coups.size()) + 4);
            Registre r;
            ASSERT_FALSE(lireRegistre(record(), r));
            const std::vector<Evaluation> &a = r.parties.at(0).analyse;
            const std::vector<Position> positions = positionsDe(p);
            ASSERT_EQ(a.size(), positions.size());
            for (size_t k = 0; k < a.size(); ++k) {
                SCOPED_TRACE("position " + std::to_string(k));
                const int exact = fin_de_partie::resultatExact(positions[k]);
                EXPECT_TRUE(a[k].prouve);
                EXPECT_EQ(a[k].resultat, exact);
                if (a[k].resultat == JAUNE) {
                    EXPECT_GT(a[k].valeur, VALEUR_GAGNEE_SEUIL);
                } else if (a[k].resultat == ROUGE) {
                    EXPECT_LT(a[k].valeur, -VALEUR_GAGNEE_SEUIL);
                }
                if (!a[k].aCoup) continue;
                const Position apres =
                    jouerCoup(positions[k], a[k].meilleur.origine, a[k].meilleur.destination);
                EXPECT_EQ(fin_de_partie::resultatExact(apres), exact)
                    << "best move " << int(a[k].meilleur.origine) << "-"
                    << int(a[k].meilleur.destination);
            }
        }
    }
}

// Ctrl-C during the searches ends the referee at once, and the file stays as it was.
TEST_F(Analyse, InterrompueSansRienEcrire) {
    if (analyseurFort() == nullptr) GTEST_SKIP() << "arbitre construit sans ia_fort";
    const Partie p = fin_de_partie::partieDepuis(plateau::POSITION_DEPART);
    ASSERT_FALSE(ajouterLigne(record(), versJson(p)));
    const std::string avant = lire(record());
    const Execution e = arbitre({"analyser", record(), "--budget", "30"}, "", 1.0);
    EXPECT_EQ(e.statut, 128 + SIGINT) << e.err;
    EXPECT_EQ(lire(record()), avant);
    EXPECT_EQ(fichiersDe(dossier), (std::vector<std::string>{"err", "in", "out", "parties.jsonl"}));
}

} // namespace

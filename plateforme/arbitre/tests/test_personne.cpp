// A person at the terminal (arbitre partie --personne): the keyboard is a pipe of typed lines or a
// pseudo-terminal, the opponent plays the first move of its list, and the whole transcript is
// compared with the one the game must give.
#include "arbitre_essai.h"
#include "personnes/personne.h"
#include "plateau.h"

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>

namespace {

using namespace essais;

// Draws the board into memory with the library's own function, so that the expected transcripts
// follow its layout. The stream must be closed before the text and its size are read, since they
// are only brought up to date then, and the buffer is freed once copied. With the default -1 no
// move is given to mark.
std::string dessin(const Position &p, int origine = -1, int destination = -1) {
    char *texte = nullptr;
    size_t taille = 0;
    FILE *f = open_memstream(&texte, &taille);
    plateau::dessinerPosition(f, p, false, origine, destination);
    fclose(f);
    std::string r(texte, taille);
    free(texte);
    return r;
}

// Gives a move's place in the library's list, which is what a record stores as its index, or -1
// when the move is not legal.
int32_t indiceDe(const ListeCoups &l, int origine, int destination) {
    for (int k = 0; k < l.nombre; ++k)
        if (l.coups[k].origine == origine && l.coups[k].destination == destination) return k;
    return -1;
}

// Joins the destinations in the order of the list, as the referee's answer to « 12? » does. The
// result is empty when the cell has no move, and callers use that to choose the other sentence.
std::string destinations(const ListeCoups &l, int origine) {
    std::string r;
    for (int k = 0; k < l.nombre; ++k)
        if (l.coups[k].origine == origine)
            r += (r.empty() ? "" : ", ") + std::to_string(l.coups[k].destination);
    return r;
}

// Written for yellow. The clock test reuses everything from the first closing parenthesis on and
// puts the colour of its case before it.
const std::string AIDE =
    "À vous (jaune) : tapez l'origine et la destination (« 12 13 » ou « 12-13 »), « 12? » pour "
    "les coups de la case 12, « ? » pour les cases qui peuvent jouer, « abandon » pour quitter.\n";
const std::string EXEMPLE = "tapez l'origine et la destination, par exemple « 12 13 » ou "
                            "« 12-13 », ou « 12? » pour les coups de la case 12.\n";

// The score comes from the final position and the winner from the record, because a forfeit can
// give the game to the side that is behind on the board. The casts make the counts print as
// numbers: a one-byte integer would go to the stream as a character.
std::string finDePartie(const Partie &p, const Position &fin) {
    const Score s = evaluerScore(fin);
    std::ostringstream r;
    r << "\nFin de la partie après " << p.coups.size() << " coups.\nJ: " << int(s.nbJaunes) << " ("
      << int(s.nbJaunes5) << " piles de 5) - R : " << int(s.nbRouges) << " (" << int(s.nbRouges5)
      << " piles de 5)\n";
    if (p.resultat == VIDE)
        r << "Partie nulle.\n";
    else
        r << "Vainqueur : " << (p.resultat == JAUNE ? "jaune (" : "rouge (")
          << p.nom(uint8_t(p.resultat)) << ")\n";
    return r.str();
}

TEST_F(Arbitre, PersonneAuClavierFautesExpliqueesPuisFinDeLEntree) {
    // Typos and a line with more than one move are explained and asked again, never refused;
    // both notations play; "12?" lists the moves of cell 12; the end of the input leaves the game.
    const std::string premier = faute("premier");
    // Five lines lead to the first move: three faults, an empty line, then « 0 1 ». The next turn
    // asks about cell 12 and plays 12-13 with spaces around it. The third asks for the playable
    // cells, tries an illegal move and meets the end of the input. With the opponent's two
    // replies, that makes 4 moves.
    const Execution e = arbitre(
        {"partie", "--couleurs", "non", "--partie", record(), "--personne", "jaune", premier},
        "5x\n12 13 14\n60 1\n\n0 1\n12?\n 12-13 \n?\n0->2\n");
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.err, "");
    const Partie p = parties().at(0);
    // Typing faults are settled at the prompt and leave no trace in the record, unlike a program's
    // refused answers.
    EXPECT_TRUE(p.refus.empty());
    EXPECT_EQ(p.forfait.couleur, JAUNE);
    EXPECT_EQ(p.forfait.mot(), "abandon");
    EXPECT_EQ(p.forfait.detail, "la personne a quitté la partie");
    EXPECT_EQ(p.resultat, ROUGE);
    ASSERT_EQ(p.coups.size(), 4u);
    EXPECT_EQ(p.coups[0].coup.origine, 0);
    EXPECT_EQ(p.coups[0].coup.destination, 1);
    EXPECT_EQ(p.coups[2].coup.origine, 12);
    EXPECT_EQ(p.coups[2].coup.destination, 13);

    // The transcript: the board right above each prompt, the opponent's move marked there only.
    Position pos = plateau::POSITION_DEPART;
    // The input is a pipe, which echoes nothing, so the referee writes each typed line after its
    // prompt, spaces included. The terminal test below expects the opposite.
    std::string attendu = "Partie : jaune = " + std::string(NOM_DE_CONNEXION) +
                          ", rouge = " + premier + "\n\n" + dessin(pos) + AIDE +
                          "Votre coup : 5x\n« 5x » n'est pas compris : " + EXEMPLE +
                          "Votre coup : 12 13 14\n« 12 13 14 » n'est pas compris : " + EXEMPLE +
                          "Votre coup : 60 1\nIl n'y a pas de case 60 : les cases vont de 0 à "
                          "47.\nVotre coup : \nAucun coup tapé : " +
                          EXEMPLE + "Votre coup : 0 1\n";
    // Even k is the person's move, odd k the opponent's reply. The expected text is rebuilt from
    // the recorded moves, and pos advances with them so that each board is the one shown at that
    // moment.
    for (int k = 0; k < 4; ++k) {
        const CoupJoue &c = p.coups[size_t(k)];
        // Taken before the move is played, because the recorded index refers to the choices open
        // at that turn. The opponent plays the first of its list, hence 0.
        const ListeCoups l = getCoupsLegaux(pos);
        EXPECT_EQ(c.indice, k % 2 ? 0 : indiceDe(l, c.coup.origine, c.coup.destination));
        pos = jouerCoup(pos, c.coup.origine, c.coup.destination);
        const std::string o = std::to_string(c.coup.origine),
                          d = std::to_string(c.coup.destination);
        attendu +=
            "\nCoup " + std::to_string(k + 1) + " : " +
            (k % 2 ? "rouge (" + premier + ")" : "jaune (" + std::string(NOM_DE_CONNEXION) + ")") +
            " joue " + o + " -> " + d + "\n";
        if (k % 2 == 0) {
            attendu += dessin(pos, c.coup.origine, c.coup.destination);
            continue;
        }
        // The moves open to the person now that the opponent has replied; the questions « 12? »
        // and « ? » are answered from this list.
        const ListeCoups ensuite = getCoupsLegaux(pos);
        attendu += "\n" + dessin(pos, c.coup.origine, c.coup.destination) +
                   "Dernier coup de l'adversaire : " + o + " -> " + d + "\nÀ vous (jaune).\n";
        if (k == 1) {
            attendu += "Votre coup : 12?\nCoups de la case 12 : vers " + destinations(ensuite, 12) +
                       ".\nVotre coup :  12-13 \n";
        } else {
            std::string jouables;
            // A cell is named when its origin differs from that of the move before. This gives
            // each cell once because the list keeps the moves of one origin together.
            for (int m = 0; m < ensuite.nombre; ++m)
                if (m == 0 || ensuite.coups[m].origine != ensuite.coups[m - 1].origine)
                    jouables +=
                        (jouables.empty() ? "" : ", ") + std::to_string(ensuite.coups[m].origine);
            // Cell 0 was emptied by the first move, so 0 -> 2 cannot be legal. The check protects
            // the expected text: if the move were allowed, the game would go on instead of
            // explaining. The arrow itself is understood at the keyboard, though a suite's line
            // refuses it.
            ASSERT_EQ(indiceDe(ensuite, 0, 2), -1);
            attendu += "Votre coup : ?\nCases qui peuvent jouer : " + jouables +
                       ".\nVotre coup : 0->2\n0 -> 2 n'est pas un coup permis. " +
                       (destinations(ensuite, 0).empty()
                            ? "La case 0 n'a aucun coup."
                            : "Coups de la case 0 : vers " + destinations(ensuite, 0) + ".") +
                       "\nVotre coup : \nFin de l'entrée : vous quittez la partie.\n";
        }
    }
    attendu += "jaune (" + std::string(NOM_DE_CONNEXION) +
               ") perd par forfait : la personne a quitté la partie\n" + finDePartie(p, pos);
    EXPECT_EQ(e.out, attendu);
}

TEST_F(Arbitre, PersonneAuClavierJusquAuBout) {
    // A whole game, the person red: the last move of each list, typed in either notation; the
    // opponent plays the first move of its list, so every turn is known before the game.
    Position pos = plateau::POSITION_DEPART;
    std::string clavier;
    std::vector<Coup> attendus;
    // Plays the game in advance with the two fixed choices: the first move for yellow, the last
    // for red. The condition refills the list on each turn and stops when it is empty, which is
    // the end of the game.
    for (ListeCoups l; (l = getCoupsLegaux(pos)).nombre > 0;) {
        const Coup c = l.coups[pos.tour == ROUGE ? l.nombre - 1 : 0];
        // Red moves at the odd indices, so the remainder by 4 is 1 or 3 in turn: move 1 is typed
        // with a hyphen, 3 with a space, 5 with a hyphen again.
        if (pos.tour == ROUGE)
            clavier += std::to_string(c.origine) + (attendus.size() % 4 == 1 ? "-" : " ") +
                       std::to_string(c.destination) + "\n";
        attendus.push_back(c);
        pos = jouerCoup(pos, c.origine, c.destination);
    }
    const Execution e = arbitre({"partie", "--couleurs", "non", "--partie", record(), "--personne",
                                 "rouge", faute("premier")},
                                clavier + "0 1\n");
    // One line too many was given on purpose; the game must end by the rules without reading it.
    ASSERT_EQ(e.statut, 0) << e.err;
    const Partie p = parties().at(0);
    EXPECT_EQ(p.jaune, faute("premier"));
    EXPECT_EQ(p.rouge, NOM_DE_CONNEXION);
    EXPECT_EQ(p.forfait.couleur, VIDE);
    EXPECT_TRUE(p.refus.empty());
    // The sizes must agree before the loop, which reads both lists with the same index.
    ASSERT_EQ(p.coups.size(), attendus.size());
    for (size_t k = 0; k < attendus.size(); ++k) {
        EXPECT_EQ(p.coups[k].coup.origine, attendus[k].origine) << k;
        EXPECT_EQ(p.coups[k].coup.destination, attendus[k].destination) << k;
    }
    const Position fin = rejouerEnregistrement(p);
    // No forfeit and no legal move left: the game went to its natural end and was not cut short by
    // the keyboard.
    EXPECT_EQ(getCoupsLegaux(fin).nombre, 0);
    // The line typed past the end is never read; the game ends as any other.
    const std::string conclusion = finDePartie(p, fin);
    ASSERT_GE(e.out.size(), conclusion.size());
    EXPECT_EQ(e.out.substr(e.out.size() - conclusion.size()), conclusion);
    // A line read from a pipe is written in the transcript, so the absence of this one shows that
    // it was not read.
    EXPECT_EQ(e.out.find("0 1\n"), std::string::npos);
}

// The referee with a pseudo-terminal as its keyboard, its output in the fixture's file.
struct Terminal {
    int maitre = -1;
    pid_t pid = -1;

    // Types text as one write, as a person typing ahead would have it in the terminal at once.
    void taper(const std::string &texte) const {
        // ASSERT_EQ leaves the function with a bare return, which is why this one returns nothing,
        // while the launchers below, which return a value, use EXPECT_EQ.
        ASSERT_EQ(write(maitre, texte.data(), texte.size()), ssize_t(texte.size()));
    }
    ~Terminal() {
        if (maitre >= 0) close(maitre);
    }
};

class PersonneAuTerminal : public Arbitre {
  protected:
    // Starts the referee with the terminal as its standard input only. Output and errors go to
    // files, so the test can read them while the game runs and no transcript mixes with the
    // keyboard.
    Terminal demarrerAuTerminal(std::vector<std::string> args) {
        Terminal t;
        int esclave = -1;
        termios modes{};
        // Raw mode gives a known base with echo and translations off; the lines below put back
        // just what a typed line needs.
        cfmakeraw(&modes);
        modes.c_lflag |= ICANON | ISIG; // lines and Ctrl-C, as typed; no echo to read back
        // Turns the carriage return of the Enter key into the newline that ends a line.
        modes.c_iflag |= ICRNL;
        // The control characters start at zero, so the two used here have to be named: 4 is Ctrl-D
        // and 3 is Ctrl-C.
        modes.c_cc[VEOF] = 4;
        modes.c_cc[VINTR] = 3;
        // The modes are set as the pair is created, before the referee exists, so it cannot meet
        // the terminal in another state.
        EXPECT_EQ(openpty(&t.maitre, &esclave, nullptr, &modes, nullptr), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, esclave, 0);
        posix_spawn_file_actions_addopen(&fa, 1, fichierSortie().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, (dossier + "/err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child must not keep a copy of the master: the terminal would then stay open after
        // the test had closed its own.
        posix_spawn_file_actions_addclose(&fa, t.maitre);
        args.insert(args.begin(), ARBITRE);
        std::vector<char *> argv;
        // The array points into the strings of args, so args must not change between here and the
        // launch. The null pointer marks its end.
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&t.pid, ARBITRE, &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        // The referee has its own copy by now, and the test only needs the master.
        close(esclave);
        return t;
    }

    // Waits until the output holds the text from position depuis on; its end.
    size_t attendreSortie(const std::string &texte, size_t depuis = 0) {
        // Polls every 10 ms, for about 60 seconds at least before giving up. The offset returned
        // is just past the text: passed back as depuis, it makes the next wait skip the earlier
        // prompts, which read the same.
        for (int i = 0; i < 6000; ++i) {
            const size_t p = lire(fichierSortie()).find(texte, depuis);
            if (p != std::string::npos) return p + texte.size();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "never written: " << texte << "\n" << lire(fichierSortie());
        return std::string::npos;
    }
};

TEST_F(PersonneAuTerminal, CeQuiEstTapeEnAvanceNEstPasPrisPourLeTourSuivant) {
    Terminal t = demarrerAuTerminal({"partie", "--couleurs", "non", "--partie", record(),
                                     "--personne", "jaune", faute("premier")});
    size_t vu = attendreSortie("Votre coup : ");
    // The second line stays in the terminal while the first is played: it is dropped when the
    // next turn starts, and the prompt waits for what is typed then.
    t.taper("0 1\n5 6\n");
    vu = attendreSortie("À vous (jaune).\nVotre coup : ", vu);
    // Gives the referee time to take « 5 6 » if it were going to. An answer to that line would add
    // text after the prompt, so an empty remainder means that it is still waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(lire(fichierSortie()).substr(vu), "");
    t.taper("12-13\n");
    attendreSortie("À vous (jaune).\nVotre coup : ", vu);
    // At the start of a line Ctrl-D makes the read return zero bytes, which a program sees as the
    // end of its input. After typed text it would only hand that text over.
    t.taper("\x04"); // Ctrl-D: the end of the input
    const Execution e = attendre(t.pid);
    ASSERT_EQ(e.statut, 0) << e.err;
    const Partie p = parties().at(0);
    EXPECT_TRUE(p.refus.empty());
    // 0-1, a reply, 12-13 and a reply. Had « 5 6 » been kept, it would have been tried as the
    // third move.
    ASSERT_EQ(p.coups.size(), 4u);
    EXPECT_EQ(p.coups[2].coup.origine, 12);
    EXPECT_EQ(p.coups[2].coup.destination, 13);
    EXPECT_EQ(p.forfait.mot(), "abandon");
    // On a terminal the typed line is the terminal's own echo: the transcript adds nothing.
    EXPECT_NE(e.out.find("Votre coup : \nCoup 3 : jaune (" + std::string(NOM_DE_CONNEXION) +
                         ") joue 12 -> 13\n"),
              std::string::npos)
        << e.out;
    EXPECT_EQ(e.out.find("5 6"), std::string::npos);
}

TEST_F(PersonneAuTerminal, CtrlCPendantLaQuestionInterromptProprement) {
    Terminal t = demarrerAuTerminal(
        {"partie", "--couleurs", "non", "--partie", record(), "--personne", "jaune", "ia_glouton"});
    attendreSortie("Votre coup : ");
    kill(t.pid, SIGINT);
    const Execution e = attendre(t.pid);
    // Follows the shell's convention for a program ended by a signal: 128 + 2 = 130.
    EXPECT_EQ(e.statut, 128 + SIGINT);
    // The newline before the message ends the prompt's line, which no typed answer has ended.
    const std::string fin = "Votre coup : \nPartie interrompue.\n";
    ASSERT_GE(e.out.size(), fin.size());
    EXPECT_EQ(e.out.substr(e.out.size() - fin.size()), fin);
    EXPECT_TRUE(parties().empty()); // an unfinished game is not recorded
}

TEST(PendulePourUnePersonne, SeLitEnMinutesArrondiesAuDessus) {
    // Rounding goes up to the next whole second, so 0:00 appears only when no time is left: 1 ms
    // still reads 0:01, and 59999 ms already reads 1:00. Negative times read as zero. Hours appear
    // from 3600 seconds on: 3725 is 1 × 3600 + 2 × 60 + 5, hence 1:02:05.
    const struct {
        int64_t ms;
        const char *texte;
    } cas[] = {{-5, "0:00"},         {0, "0:00"},         {1, "0:01"},      {1000, "0:01"},
               {1001, "0:02"},       {59999, "1:00"},     {272000, "4:32"}, {3599000, "59:59"},
               {3600000, "1:00:00"}, {3725000, "1:02:05"}};
    for (const auto &c : cas) EXPECT_EQ(ecrirePendule(c.ms), c.texte) << c.ms;
}

// The referee with a keyboard that never answers: a pipe whose writer stays silent until the
// referee has ended.
class PersonneMuette : public Arbitre {
  protected:
    // Runs the referee to its end with an input that stays open and empty, so that the prompt
    // neither gets an answer nor sees the end of the input.
    Execution sansReponse(std::vector<std::string> args) {
        int tube[2];
        // Close-on-exec keeps the child from inheriting the writing end, which would let it hold
        // its own input open. The copy made on descriptor 0 does not carry the flag and survives.
        EXPECT_EQ(pipe2(tube, O_CLOEXEC), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, tube[0], 0);
        posix_spawn_file_actions_addopen(&fa, 1, fichierSortie().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, (dossier + "/err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        args.insert(args.begin(), ARBITRE);
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, ARBITRE, &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        close(tube[0]);
        // The writing end is closed after the wait, not before: closed earlier, it would end the
        // input, and the game would be lost by leaving it instead of on time.
        const Execution e = attendre(pid);
        close(tube[1]);
        return e;
    }
};

// A person's clock runs while the prompt waits, and the game is lost on time as a program's
// would be; the prompt says both clocks: the person's, and the opponent's as its moves left it
// (its base, its increment, less the little time it took).
TEST_F(PersonneMuette, LaPenduleDeLaPersonneSEpuise) {
    const std::string premier = faute("premier"), nom = NOM_DE_CONNEXION;
    // One cadence serves both players; two, parted by a comma, are yellow's and then red's. The
    // red case gives the opponent 100 seconds and 5 a move, so that its clock shows the increment
    // after one move.
    const struct {
        const char *couleur, *cadence, *pendules;
    } cas[] = {
        {"jaune", "1+0", "(pendules : vous 0:01, "},
        {"rouge", "100+5,1+0", "(pendules : vous 0:01, "},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.couleur);
        // Each case starts without a record, so the first game read back is its own.
        std::remove(record().c_str());
        const Execution e = sansReponse({"partie", "--couleurs", "non", "--partie", record(),
                                         "--cadence", c.cadence, "--personne", c.couleur, premier});
        ASSERT_EQ(e.statut, 0) << e.err;
        EXPECT_EQ(e.err, "");
        const Partie p = parties().at(0);
        const uint8_t personne = std::string(c.couleur) == "rouge" ? ROUGE : JAUNE;
        EXPECT_EQ(p.forfait.couleur, personne);
        EXPECT_EQ(p.forfait.genre, GenreForfait::TEMPS);
        EXPECT_EQ(p.forfait.detail, "pendule épuisée");
        EXPECT_EQ(p.cadence[personne].base, 1);
        EXPECT_GE(p.temps[personne], 1);
        Position pos = plateau::POSITION_DEPART;
        std::string attendu = "Partie : jaune = " + p.jaune + ", rouge = " + p.rouge + "\n";
        // The opponent has not moved when the person is yellow, so its clock still shows the full
        // second of « 1+0 ».
        std::string adverse = premier + " 0:01";
        if (personne == ROUGE) {
            ASSERT_EQ(p.coups.size(), 1u);
            const Coup k = p.coups[0].coup;
            const std::string o = std::to_string(k.origine), d = std::to_string(k.destination);
            attendu += dessin(pos);
            pos = jouerCoup(pos, k.origine, k.destination);
            attendu += "\nCoup 1 : jaune (" + premier + ") joue " + o + " -> " + d + "\n\n" +
                       dessin(pos, k.origine, k.destination) +
                       "Dernier coup de l'adversaire : " + o + " -> " + d + "\n";
            // The clock shows 1:45 because times are rounded up: 105 seconds less a few
            // milliseconds is still 105, as long as the move took under a second.
            adverse = premier + " 1:45"; // 100 s and 5 more for its move, a few ms used
        } else {
            EXPECT_TRUE(p.coups.empty());
            attendu += "\n" + dessin(pos);
        }
        // Takes the help text from its first closing parenthesis, which leaves out « jaune », and
        // puts the case's colour in front. The prompt ends without an answer, so the forfeit
        // starts on a new line.
        attendu += "À vous (" + std::string(c.couleur) + AIDE.substr(AIDE.find(')')) +
                   "Votre coup " + c.pendules + adverse + ") : \n" + c.couleur + " (" + nom +
                   ") perd par forfait : pendule épuisée\n" + finDePartie(p, pos);
        EXPECT_EQ(e.out, attendu);
    }
}

// Without --partie a person's game goes to the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), made private, and the referee says where and how to see it again; --nom names
// the person (else the login name); --sans-enregistrer keeps nothing.
TEST_F(Arbitre, PersonneNommeeEtEnregistreeParDefaut) {
    const std::string premier = faute("premier");
    const std::string xdg = dossier + "/donnees", maison = dossier + "/maison";
    const std::string dansXdg = xdg + "/vaskor/parties.jsonl",
                      dansMaison = maison + "/.local/share/vaskor/parties.jsonl";
    const char *homeAvant = getenv("HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after the setenv
    // calls below.
    const std::string home = homeAvant ? homeAvant : "";
    // The order of the cases matters: the second adds to the file of the first, and the fourth to
    // that of the third, hence the numbers 1 and 2 for each file. « fixture » stands for the path
    // built above; a null pointer removes the variable.
    const struct {
        const char *quoi;
        std::vector<std::string> options;
        const char *xdg; // XDG_DATA_HOME: the fixture's, another value, or unset (nullptr)
        std::string fichier, nom;
        int numero; // the game's number in its file
    } cas[] = {
        {"XDG", {}, "fixture", dansXdg, NOM_DE_CONNEXION, 1},
        {"XDG again, with --nom", {"--nom", "Zoé Martin"}, "fixture", dansXdg, "Zoé Martin", 2},
        {"HOME", {}, nullptr, dansMaison, NOM_DE_CONNEXION, 1},
        {"relative XDG is ignored", {}, "relatif/donnees", dansMaison, NOM_DE_CONNEXION, 2},
        {"--sans-enregistrer", {"--sans-enregistrer"}, "fixture", "", NOM_DE_CONNEXION, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.quoi);
        if (!c.xdg)
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", std::string(c.xdg) == "fixture" ? xdg.c_str() : c.xdg, 1);
        setenv("HOME", maison.c_str(), 1);
        std::vector<std::string> args = {"partie", "--couleurs", "non", "--personne", "jaune"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(premier);
        // Used by the case that saves nothing: neither file may grow. Their existence would prove
        // nothing, since earlier cases have written both.
        const size_t avant[2] = {lire(dansXdg).size(), lire(dansMaison).size()};
        const Execution e = arbitre(args, "abandon\n");
        // Put back as soon as the referee has ended, before the first assertion that could leave
        // the test.
        setenv("HOME", home.c_str(), 1);
        ASSERT_EQ(e.statut, 0) << e.err;
        EXPECT_EQ(e.err, "");
        EXPECT_EQ(e.out.rfind("Partie : jaune = " + c.nom + ", rouge = " + premier + "\n", 0), 0u)
            << e.out;
        const std::string dit = "Partie enregistrée dans " + c.fichier +
                                " ; pour la revoir : arbitre rejouer " + c.fichier + " " +
                                std::to_string(c.numero) + "\n";
        if (c.fichier.empty()) {
            EXPECT_EQ(lire(dansXdg).size(), avant[0]);
            EXPECT_EQ(lire(dansMaison).size(), avant[1]);
            EXPECT_EQ(e.out.find("Partie enregistrée"), std::string::npos);
            continue;
        }
        ASSERT_GE(e.out.size(), dit.size());
        EXPECT_EQ(e.out.substr(e.out.size() - dit.size()), dit);
        std::vector<Partie> lues;
        ASSERT_FALSE(lireParties(c.fichier, lues));
        // The count equals the game's number, so a new game is added after those already in the
        // file and does not replace them.
        ASSERT_EQ(lues.size(), size_t(c.numero));
        EXPECT_EQ(lues.back().jaune, c.nom);
        EXPECT_EQ(lues.back().forfait.mot(), "abandon");
        struct stat st;
        // Looks at the folder that holds the file: its owner has full rights and others have none.
        ASSERT_EQ(stat(c.fichier.substr(0, c.fichier.rfind('/')).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST_F(Arbitre, PersonneErreursDeLigneDeCommande) {
    Execution e = arbitre({"partie", "--personne", "jaune", "ia_glouton", "ia_arbre"});
    EXPECT_EQ(e.statut, 2);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "arbitre : avec --personne, donnez un seul joueur, votre adversaire, par "
                     "exemple : arbitre partie --personne jaune ia_arbre\n");
    // Here the number of players is right, but the opponent would read the same keyboard as the
    // person, so the two cannot share a game.
    e = arbitre({"partie", "--personne", "rouge", "humain"});
    EXPECT_EQ(e.statut, 2);
    EXPECT_EQ(e.err, "arbitre : humain lit le clavier, où vous jouez déjà : choisissez un "
                     "programme, ou jouez dans le navigateur (--navigateur)\n");
    e = arbitre({"partie", "--personne", "bleu", "ia_glouton"});
    EXPECT_EQ(e.statut, 105);
}

// A wrong name, or a save the referee could not make, is said before any game: nothing is played
// and nothing written.
TEST_F(Arbitre, PersonneNomOuEnregistrementRefuses) {
    const std::string premier = faute("premier");
    // An ordinary file given as the data folder: no folder can be created under it, so the save is
    // bound to fail whatever rights the user has.
    const std::string fichierOrdinaire = dossier + "/ordinaire";
    std::ofstream(fichierOrdinaire) << "x";
    const std::string regle = "un nom a de 1 à 64 octets, en caractères imprimables\n";
    // An empty xdg leaves the variable alone. The long name has 65 bytes, one above the limit, and
    // the message shows its first 60 and an ellipsis. The name with an escape sequence is shown
    // with \x1b in letters, so the error cannot act on the terminal.
    const struct {
        std::vector<std::string> args;
        std::string xdg, erreur;
    } cas[] = {
        {{"--personne", "jaune", "--nom", "", premier}, "", "arbitre : --nom : «  » : " + regle},
        {{"--personne", "jaune", "--nom", std::string(65, 'a'), premier},
         "",
         "arbitre : --nom : « " + std::string(60, 'a') + "… » : " + regle},
        {{"--personne", "jaune", "--nom", "a\x1b[2Jb", premier},
         "",
         "arbitre : --nom : « a\\x1b[2Jb » : " + regle},
        {{"--personne", "jaune", "--nom", premier, premier},
         "",
         "arbitre : --nom : « " + premier +
             " » est déjà le nom de votre adversaire ; choisissez-en un autre\n"},
        {{"--nom", "Zoé", premier, premier},
         "",
         "arbitre : --nom va avec --personne : c'est votre nom dans la partie, par exemple : "
         "arbitre partie --personne jaune --nom Zoé ia_arbre\n"},
        {{"--personne", "jaune", "--partie", dossier + "/p.jsonl", "--sans-enregistrer", premier},
         "",
         "arbitre : --partie et --sans-enregistrer se contredisent : choisissez l'un ou "
         "l'autre\n"},
        {{"--personne", "jaune", premier},
         fichierOrdinaire,
         "arbitre : enregistrement de la partie : " + fichierOrdinaire +
             " n'est pas un dossier : choisissez un fichier avec --partie, ou "
             "--sans-enregistrer\n"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.erreur);
        // The value stays set for the rest of the loop, so the case that uses it comes last; one
        // placed after it would inherit the broken folder.
        if (!c.xdg.empty()) setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
        std::vector<std::string> args = {"partie"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The typed line would end a game at once if one were started by mistake, and the empty
        // output checked below would then show it.
        const Execution e = arbitre(args, "abandon\n");
        EXPECT_EQ(e.statut, 2);
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err, c.erreur);
        // Checked after each case, at both places where a game could have been saved: the data
        // folder and the file named by --partie.
        EXPECT_NE(access((dossier + "/donnees/vaskor/parties.jsonl").c_str(), F_OK), 0);
        EXPECT_NE(access((dossier + "/p.jsonl").c_str(), F_OK), 0);
    }
}

} // namespace

// Network games through the real referee: the seats and their tokens, peers that misbehave or
// hold connections open, the warning beyond loopback, the commands the referee prints (run from
// here exactly as printed, through a shell) and what a remote person sees.
#include "arbitre_essai.h"
#include "commun/programmes.h"
#include "plateau.h"
#include "protocole.h"

#include <arpa/inet.h>
#include <atomic>
#include <pty.h>

namespace {

using namespace essais;

// What the referee printed when it started listening: its address and each seat's command.
struct Invitation {
    std::string adresse;
    std::string commandes[3];
    uint16_t port = 0;
};

std::string ligneDe(const std::string &texte, const std::string &debut) {
    const size_t p = texte.find(debut);
    if (p == std::string::npos) return "";
    const size_t fin = texte.find('\n', p);
    if (fin == std::string::npos) return "";
    return texte.substr(p + debut.size(), fin - p - debut.size());
}

class Reseau : public Arbitre {
  protected:
    // Waits until the referee has printed both seats' commands.
    Invitation invitation() {
        Invitation i;
        for (int k = 0; k < 1000 && i.commandes[ROUGE].empty(); ++k) {
            const std::string out = lire(fichierSortie());
            i.adresse = ligneDe(out, "En attente des joueurs sur ");
            i.commandes[JAUNE] = ligneDe(out, "  jaune : ");
            i.commandes[ROUGE] = ligneDe(out, "  rouge : ");
            if (i.commandes[ROUGE].empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(i.commandes[ROUGE].empty()) << lire(fichierSortie());
        if (i.adresse.size() > 10) i.adresse.resize(i.adresse.size() - 10); // ". Lancez :"
        i.port = uint16_t(std::stoi(i.adresse.substr(i.adresse.rfind(':') + 1)));
        return i;
    }

    // Runs a command line through a shell, as a person pastes it, from a folder of this test's
    // own (not the programs' one); its outputs go to dossier/<nom>.out and .err.
    pid_t lancerCommande(const std::string &commande, const std::string &nom) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, (dossier + "/" + nom + ".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, (dossier + "/" + nom + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&fa, dossier.c_str());
        const char *argv[] = {"sh", "-c", commande.c_str(), nullptr};
        pid_t pid;
        EXPECT_EQ(posix_spawn(&pid, "/bin/sh", &fa, nullptr, const_cast<char **>(argv), environ),
                  0);
        posix_spawn_file_actions_destroy(&fa);
        return pid;
    }

    int statutDe(pid_t pid) {
        int statut = 0;
        waitpid(pid, &statut, 0);
        return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    }

    // Waits until the referee's output holds texte.
    void attendreSortie(const std::string &texte) {
        for (int k = 0; k < 1000 && lire(fichierSortie()).find(texte) == std::string::npos; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_NE(lire(fichierSortie()).find(texte), std::string::npos) << lire(fichierSortie());
    }

    // A played game: to the end, by these two, with no forfeit.
    // Both printed commands run through a shell, as pasted, to their end; then the referee's.
    Execution jouerLesCommandes(pid_t arbitre, const Invitation &i) {
        const pid_t jaune = lancerCommande(i.commandes[JAUNE], "jaune");
        const pid_t rouge = lancerCommande(i.commandes[ROUGE], "rouge");
        const Execution e = attendre(arbitre);
        EXPECT_EQ(statutDe(jaune), 0) << lire(dossier + "/jaune.err");
        EXPECT_EQ(statutDe(rouge), 0) << lire(dossier + "/rouge.err");
        return e;
    }

    void partieJoueeJusquAuBout(const std::string &jaune, const std::string &rouge) {
        const std::vector<Partie> ps = parties();
        ASSERT_EQ(ps.size(), 1u);
        EXPECT_EQ(ps[0].jaune, jaune);
        EXPECT_EQ(ps[0].rouge, rouge);
        EXPECT_EQ(ps[0].forfait.couleur, VIDE);
        EXPECT_EQ(getCoupsLegaux(rejouerEnregistrement(ps[0])).nombre, 0);
    }
};

// A raw connection to the referee from source (an address of the loopback network).
int connecter(uint16_t port, const char *source = "127.0.0.1") {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, source, &a.sin_addr);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0) << source;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    return fd;
}

// The bytes of a greeting, as a host sends them.
std::string salut(const std::string &nom, const std::string &jeton) {
    int tube[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, tube), 0);
    EXPECT_TRUE(protocole::envoyerBonjour(tube[0], nom.c_str(), jeton.c_str()));
    close(tube[0]);
    std::string r;
    char tampon[512];
    for (ssize_t n; (n = read(tube[1], tampon, sizeof tampon)) > 0;) r.append(tampon, size_t(n));
    close(tube[1]);
    return r;
}

// Greets over a raw connection and says whether the referee welcomed it (false: it closed).
bool saluer(uint16_t port, const std::string &nom, const std::string &jeton) {
    const int fd = connecter(port);
    const std::string s = salut(nom, jeton);
    EXPECT_EQ(write(fd, s.data(), s.size()), ssize_t(s.size()));
    char octet;
    const bool accueilli = read(fd, &octet, 1) > 0;
    close(fd);
    return accueilli;
}

// The token in a printed command.
std::string jetonDe(const std::string &commande) {
    return commande.substr(commande.rfind(" --jeton ") + 9);
}

// Every line of the referee's standard error: a dropped connection from the loopback network;
// what follows "abandonnée : " in each.
std::vector<std::string> abandons(const std::string &err) {
    std::vector<std::string> r;
    std::istringstream lignes(err);
    for (std::string l; std::getline(lignes, l);) {
        // "arbitre : connexion de 127.0.0.1:PORT abandonnée : RAISON" (or from 127.0.0.2).
        unsigned hote = 0, port = 0;
        int fin = 0;
        const bool forme = sscanf(l.c_str(), "arbitre : connexion de 127.0.0.%u:%u abandonnée : %n",
                                  &hote, &port, &fin) == 2 &&
                           fin > 0 && (hote == 1 || hote == 2);
        EXPECT_TRUE(forme) << l;
        r.push_back(forme ? l.substr(size_t(fin)) : l);
    }
    return r;
}

// Whether the text is n lowercase hexadecimal digits.
bool hexadecimal(const std::string &texte, size_t n) {
    return texte.size() == n && texte.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(Reseau, PartieEnReseauMalgreUnTroisiemePairFautif) {
    const std::string joueur = faute("premier");
    const pid_t arbitre =
        demarrer({"partie", "--ecouter", "127.0.0.1:0", "--jeton", "s3cret-j,s3cret-r", "--accueil",
                  "0.5", "--couleurs", "non", "--partie", record(), joueur, joueur});
    const Invitation i = invitation();
    EXPECT_EQ(lire(fichierSortie()), "En attente des joueurs sur " + i.adresse + ". Lancez :\n" +
                                         "  jaune : " + joueur + " --connecter " + i.adresse +
                                         " --jeton s3cret-j\n" + "  rouge : " + joueur +
                                         " --connecter " + i.adresse + " --jeton s3cret-r\n");
    // Peers that send garbage, say nothing, or bring a wrong token are dropped; the game goes on.
    const int charabia = connecter(i.port);
    const std::string get = "GET / HTTP/1.0\r\n\r\n";
    EXPECT_EQ(write(charabia, get.data(), get.size()), ssize_t(get.size()));
    const int muet = connecter(i.port);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const pid_t intrus =
        lancerCommande(joueur + " --connecter " + i.adresse + " --jeton mauvais", "intrus");
    EXPECT_EQ(statutDe(intrus), 1);
    EXPECT_EQ(lire(dossier + "/intrus.err"), "hôte : l'arbitre a refusé la connexion (nom ou "
                                             "jeton inattendu, ou place déjà prise)\n");
    const pid_t jaune = lancerCommande(i.commandes[JAUNE], "jaune");
    const pid_t rouge = lancerCommande(i.commandes[ROUGE], "rouge");
    const Execution e = attendre(arbitre);
    EXPECT_EQ(statutDe(jaune), 0);
    EXPECT_EQ(statutDe(rouge), 0);
    close(charabia);
    close(muet);
    ASSERT_EQ(e.statut, 0);
    EXPECT_EQ(abandons(e.err),
              (std::vector<std::string>{"ce n'est pas un salut de joueur",
                                        "pas de salut dans le temps permis", "jeton invalide"}));
    partieJoueeJusquAuBout(joueur, joueur);
}

TEST_F(Reseau, UnJetonNePrendQueSaPlaceEtUneSeuleFois) {
    // The same program in both seats: only the token tells them apart. The one who has yellow's
    // command runs it twice to play both sides, and tries it under another name.
    const std::string joueur = faute("premier");
    const pid_t arbitre = demarrer(
        {"--ecouter", "127.0.0.1:0", "--couleurs", "non", "--partie", record(), joueur, joueur});
    const Invitation i = invitation();
    const std::string jetonJaune = jetonDe(i.commandes[JAUNE]);
    const std::string jetonRouge = jetonDe(i.commandes[ROUGE]);
    EXPECT_TRUE(hexadecimal(jetonJaune, 32)) << jetonJaune;
    EXPECT_TRUE(hexadecimal(jetonRouge, 32)) << jetonRouge;
    EXPECT_NE(jetonJaune, jetonRouge);

    EXPECT_FALSE(saluer(i.port, "ia_glouton", jetonJaune));
    const pid_t jaune = lancerCommande(i.commandes[JAUNE], "jaune");
    attendreSortie("jaune (" + joueur + ") est là");
    const pid_t voleur = lancerCommande(i.commandes[JAUNE], "voleur");
    EXPECT_EQ(statutDe(voleur), 1);
    EXPECT_EQ(lire(dossier + "/voleur.err"), "hôte : l'arbitre a refusé la connexion (nom ou "
                                             "jeton inattendu, ou place déjà prise)\n");
    EXPECT_FALSE(saluer(i.port, "faute_premier", jetonJaune + "x"));
    EXPECT_EQ(lire(fichierSortie()).find("rouge ("), std::string::npos);

    const pid_t rouge = lancerCommande(i.commandes[ROUGE], "rouge");
    const Execution e = attendre(arbitre);
    EXPECT_EQ(statutDe(jaune), 0);
    EXPECT_EQ(statutDe(rouge), 0);
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(abandons(e.err),
              (std::vector<std::string>{"le jeton de la place jaune n'est pas celui de « "
                                        "ia_glouton »",
                                        "la place jaune est déjà prise", "jeton invalide"}));
    partieJoueeJusquAuBout(joueur, joueur);
    // Each token was shown once, in its own seat's command, and is kept nowhere else.
    for (const std::string &jeton : {jetonJaune, jetonRouge}) {
        EXPECT_EQ(e.out.find(jeton), e.out.rfind(jeton));
        EXPECT_EQ(e.err.find(jeton), std::string::npos);
        EXPECT_EQ(lire(record()).find(jeton), std::string::npos);
    }
}

TEST_F(Reseau, JetonsDonnesUnParPlace) {
    const std::string joueur = faute("premier");
    for (const auto &[jeton, raison] : std::vector<std::pair<std::string, std::string>>{
             {"s3cret", "il faut un jeton par place, « --jeton JETON_JAUNE,JETON_ROUGE » (un jeton "
                        "commun permettrait à un joueur de prendre la place de l'autre)"},
             {"meme,meme", "les deux places doivent avoir des jetons différents"},
             {",r", "le jeton de la place jaune doit avoir de 1 à 64 caractères imprimables, sans "
                    "espace ni virgule"},
             {"j,r,x", "le jeton de la place rouge doit avoir de 1 à 64 caractères imprimables, "
                       "sans espace ni virgule"},
             {"j,r r", "le jeton de la place rouge doit avoir de 1 à 64 caractères imprimables, "
                       "sans espace ni virgule"},
             {"j," + std::string(65, 'r'), "le jeton de la place rouge doit avoir de 1 à 64 "
                                           "caractères imprimables, sans espace ni virgule"},
         }) {
        const Execution e = arbitre({"--ecouter", "127.0.0.1:0", "--jeton", jeton, joueur, joueur});
        EXPECT_EQ(e.statut, 2) << jeton;
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err, "arbitre : --jeton : " + raison + "\n");
    }
}

TEST_F(Reseau, LesConnexionsLentesNAffamentPasLesJoueurs) {
    // 40 connections from another address and 40 from the players' own trickle a greeting one
    // byte at a time, never finishing it within the game; the players still get in and play.
    const std::string joueur = faute("premier");
    const pid_t arbitre = demarrer(
        {"--ecouter", "127.0.0.1:0", "--couleurs", "non", "--partie", record(), joueur, joueur});
    const Invitation i = invitation();
    std::vector<int> lents;
    for (const char *source : {"127.0.0.2", "127.0.0.1"})
        for (int k = 0; k < 40; ++k) lents.push_back(connecter(i.port, source));
    const std::string octets = salut("faute_premier", jetonDe(i.commandes[JAUNE]) + "0");
    std::atomic<bool> fini = false;
    std::thread goutte([&] {
        for (size_t n = 0; n + 1 < octets.size() && !fini; ++n) {
            for (int fd : lents) send(fd, &octets[n], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const pid_t jaune = lancerCommande(i.commandes[JAUNE], "jaune");
    const pid_t rouge = lancerCommande(i.commandes[ROUGE], "rouge");
    const Execution e = attendre(arbitre);
    fini = true;
    goutte.join();
    for (int fd : lents) close(fd);
    EXPECT_EQ(statutDe(jaune), 0) << lire(dossier + "/jaune.err");
    EXPECT_EQ(statutDe(rouge), 0) << lire(dossier + "/rouge.err");
    ASSERT_EQ(e.statut, 0) << e.err;
    // The slow ones lost their slots to newer connections from their address, or ran out of time
    // on a slow machine.
    for (const std::string &raison : abandons(e.err))
        EXPECT_TRUE(raison == "trop de connexions en attente depuis cette adresse" ||
                    raison == "pas de salut dans le temps permis")
            << raison;
    partieJoueeJusquAuBout(joueur, joueur);
}

TEST_F(Reseau, AvertissementAuDelaDeLaBoucleLocale) {
    std::vector<std::string> adresses = {"0.0.0.0:0"};
    const int v6 = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_any;
    if (v6 >= 0 && bind(v6, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        adresses.push_back("[::]:0");
    else
        printf("IPv6 indisponible ici : seul 0.0.0.0 est essayé\n");
    if (v6 >= 0) close(v6);
    for (const std::string &adresse : adresses) {
        const pid_t arbitre = demarrer({"--ecouter", adresse, "ia_glouton", "ia_glouton"});
        const Invitation i = invitation();
        const Execution e = attendre(arbitre, 0.2);
        EXPECT_EQ(e.statut, 128 + SIGINT);
        EXPECT_EQ(e.err, "arbitre : attention : écoute sur " + i.adresse +
                             ", joignable au-delà de cette machine ; seul son jeton garde chaque "
                             "place : ne donnez à chaque joueur que le sien\n");
        EXPECT_EQ(e.out.substr(e.out.size() - 21), "\nPartie interrompue.\n");
    }
    // On loopback, nothing to warn of.
    const pid_t arbitre = demarrer({"--ecouter", "127.0.0.1:0", "ia_glouton", "ia_glouton"});
    invitation();
    const Execution e = attendre(arbitre, 0.2);
    EXPECT_EQ(e.statut, 128 + SIGINT);
    EXPECT_EQ(e.err, "");
}

TEST_F(Reseau, LesCommandesAfficheesSeLancentTelles) {
    // Programs of the referee's folder are given by name, and printed with their whole path;
    // tokens with characters a shell reads are quoted.
    const pid_t arbitre =
        demarrer({"--ecouter", "127.0.0.1:0", "--jeton", "j$HOME*,r'2\"", "--couleurs", "non",
                  "--partie", record(), "ia_glouton", "ia_prudent"});
    const Invitation i = invitation();
    const std::string bin = BIN;
    EXPECT_EQ(lire(fichierSortie()),
              "En attente des joueurs sur " + i.adresse + ". Lancez :\n" + "  jaune : " + bin +
                  "/ia_glouton --connecter " + i.adresse + " --jeton 'j$HOME*'\n" + "  rouge : " +
                  bin + "/ia_prudent --connecter " + i.adresse + " --jeton 'r'\\''2\"'\n");
    const Execution e = jouerLesCommandes(arbitre, i);
    ASSERT_EQ(e.statut, 0) << e.err;
    EXPECT_EQ(e.err, "");
    partieJoueeJusquAuBout("ia_glouton", "ia_prudent");
}

// A Python player without its run bit is printed with its interpreter, so that the command runs
// as pasted (the kit found by the module path, as an installed kit would be).
TEST_F(Reseau, UnScriptSansBitDExecutionAfficheAvecSonInterpreteur) {
    std::string python;
    if (trouverProgramme("python3", python)) GTEST_SKIP() << "python3 introuvable";
    const std::string script = dossier + "/premier.py";
    std::ofstream(script) << "import vaskor\nvaskor.jouer(lambda position, coups, pendule: 0)\n";
    setenv("PYTHONPATH", (std::string(BIN) + "/../share/vaskor/python").c_str(), 1);
    const pid_t arbitre = demarrer({"--ecouter", "127.0.0.1:0", "--jeton", "j1,r1", "--couleurs",
                                    "non", "--partie", record(), script, "ia_glouton"});
    const Invitation i = invitation();
    EXPECT_EQ(i.commandes[JAUNE],
              python + " " + script + " --connecter " + i.adresse + " --jeton j1");
    const Execution e = jouerLesCommandes(arbitre, i);
    ASSERT_EQ(e.statut, 0) << e.err;
    partieJoueeJusquAuBout(script, "ia_glouton");
}

// The picture the referee and the host draw, without colours.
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

TEST_F(Reseau, UnePersonneADistanceVoitLePlateauEtLeCoupAdverse) {
    // humain plays yellow from a terminal of its own; it answers 0 at every turn.
    const pid_t arbitre = demarrer({"--ecouter", "127.0.0.1:0", "--couleurs", "non", "--partie",
                                    record(), "humain", "ia_glouton"});
    const Invitation i = invitation();
    const pid_t rouge = lancerCommande(i.commandes[ROUGE], "rouge");
    int maitre, esclave;
    ASSERT_EQ(openpty(&maitre, &esclave, nullptr, nullptr, nullptr), 0);
    termios t;
    tcgetattr(esclave, &t);
    t.c_oflag &= ~tcflag_t(OPOST); // lines as the program writes them, without \r
    t.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(esclave, TCSANOW, &t);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "TERM=", 5) != 0) env.push_back(*e);
    env.push_back("TERM=dumb");
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_adddup2(&fa, esclave, fd);
    posix_spawn_file_actions_addclose(&fa, maitre);
    const char *argv[] = {"sh", "-c", i.commandes[JAUNE].c_str(), nullptr};
    pid_t jaune;
    ASSERT_EQ(posix_spawn(&jaune, "/bin/sh", &fa, nullptr, const_cast<char **>(argv), envp.data()),
              0);
    posix_spawn_file_actions_destroy(&fa);
    close(esclave);
    std::string ecran;
    char tampon[4096];
    size_t repondu = 0; // the screen up to the last prompt answered
    for (ssize_t n; (n = read(maitre, tampon, sizeof tampon)) > 0;) {
        ecran.append(tampon, size_t(n));
        for (size_t p; (p = ecran.find("Votre choix ? ", repondu)) != std::string::npos;) {
            EXPECT_EQ(write(maitre, "0\n", 2), 2);
            repondu = p + 14;
        }
    }
    close(maitre);
    EXPECT_EQ(statutDe(jaune), 0) << ecran;
    EXPECT_EQ(statutDe(rouge), 0);
    ASSERT_EQ(attendre(arbitre).statut, 0);
    partieJoueeJusquAuBout("humain", "ia_glouton");

    // The whole screen, rebuilt from the record: the start, then before each of yellow's turns
    // red's move and the board it left, with humain's own lines, then the end.
    const Partie p = parties().at(0);
    std::string attendu = "Position de départ :\n" + dessin(p.depart);
    Position position = p.depart;
    for (size_t n = 0; n < p.coups.size(); ++n) {
        const CoupJoue &c = p.coups[n];
        if (c.couleur == JAUNE) {
            const ListeCoups liste = getCoupsLegaux(position);
            attendu += "Ma couleur : jaune\n";
            char ligne[128];
            for (int32_t k = 0; k < liste.nombre; ++k) {
                const Coup &m = liste.coups[k];
                const Colonne &o = position.colonnes[m.origine],
                              &d = position.colonnes[m.destination];
                snprintf(ligne, sizeof ligne, "Coup %d : %d (%d - %s) ->%d (%d - %s) \n", k,
                         m.origine, o.hauteur, o.sommet == ROUGE ? "rouge" : "jaune", m.destination,
                         d.hauteur, d.sommet == ROUGE ? "rouge" : "jaune");
                attendu += ligne;
            }
            attendu += "Votre choix ? Vous avez choisi 0\n";
        }
        position = jouerCoup(position, c.coup.origine, c.coup.destination);
        if (c.couleur == ROUGE && getCoupsLegaux(position).nombre > 0)
            attendu += "\nCoup " + std::to_string(n + 1) + " : rouge joue " +
                       std::to_string(c.coup.origine) + " -> " +
                       std::to_string(c.coup.destination) + "\n" +
                       dessin(position, c.coup.origine, c.coup.destination);
    }
    const Score &s = p.score;
    char score[128];
    snprintf(score, sizeof score, "J: %d (%d piles de 5) - R : %d (%d piles de 5)\n", s.nbJaunes,
             s.nbJaunes5, s.nbRouges, s.nbRouges5);
    attendu += std::string("\nFin de la partie.\n") + score +
               (p.resultat == VIDE    ? "Partie nulle.\n"
                : p.resultat == JAUNE ? "Vainqueur : jaune\n"
                                      : "Vainqueur : rouge\n");
    EXPECT_EQ(ecran, attendu);
}

TEST_F(Reseau, PortsHorsLimitesRefuses) {
    const std::string joueur = std::string(BIN) + "/ia_glouton";
    for (const char *adresse :
         {"127.0.0.1:99999", "127.0.0.1:65536", "127.0.0.1:-1", "127.0.0.1:+80", "127.0.0.1: 80",
          "127.0.0.1:", "127.0.0.1:8o", "99999999999999999999"}) {
        const std::string attendu = "arbitre : adresse invalide : « " + std::string(adresse) +
                                    " » : ADRESSE:PORT est attendu, où PORT est un nombre de 0 "
                                    "à 65535 (0 : un port libre), par exemple 127.0.0.1:8000\n";
        Execution e = arbitre({"--ecouter", adresse, "--couleurs", "non", joueur, joueur});
        EXPECT_EQ(e.statut, 1) << adresse;
        EXPECT_EQ(e.err, attendu) << adresse;
        e = arbitre({"partie", "--navigateur", adresse, "--personne", "jaune", joueur});
        EXPECT_EQ(e.statut, 1) << adresse;
        EXPECT_EQ(e.err, attendu) << adresse;
    }
    // A player is told the same by its host, rather than connecting to port 34463.
    for (const char *adresse : {"127.0.0.1:99999", "127.0.0.1:0", "127.0.0.1:-1", "[::1]:65536"}) {
        const pid_t p = lancerCommande(joueur + " --connecter '" + adresse + "'", "hote");
        EXPECT_EQ(attendre(p).statut, 1) << adresse;
        EXPECT_EQ(lire(dossier + "/hote.err"),
                  "hôte : adresse invalide (attendu : HOTE:PORT, où PORT va de 1 à 65535) : " +
                      std::string(adresse) + "\n");
    }
}

} // namespace

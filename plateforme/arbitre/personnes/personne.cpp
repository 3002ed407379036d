/*
 * Seats a person in a game, reads the moves typed at the terminal and keeps the terminal's
 * narration and clocks in step with the prompt. asseoirPersonne makes a socket pair, keeps one end
 * for the seat and gives the other to a thread that answers each TOUR with the index the
 * interlocutor chose. At the terminal that interlocutor is Clavier: it draws the board, then loops
 * between lireLigne, which waits on the input and the game's descriptor together, and analyser,
 * which turns a line into a move, a departure or an explanation. NarrateurPersonne leaves the
 * board to that prompt and stores the opponent's clock in the atomic the prompt reads.
 */
#include "personnes/personne.h"

#include "commun/texte.h"
#include "langue.h"
#include "plateau.h"
#include "protocole.h"
#include "sieges/mot_couleur.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace arbitre {

namespace {

// The opponent's move between the position the person left and the one the person now faces:
// the cell it emptied and the one it grew. -1 for both when that is not one move.
void coupEntre(const Position &avant, const Position &apres, int &origine, int &destination) {
    // A move empties one column onto another: heights 2 and 1 in cells 12 and 13 that become 0 and
    // 3 give 12 -> 13.
    origine = destination = -1;
    int videes = 0, grandies = 0;
    for (int i = 0; i < NB_COLONNES; ++i) {
        if (avant.colonnes[i].hauteur > 0 && apres.colonnes[i].hauteur == 0) origine = i, ++videes;
        if (apres.colonnes[i].hauteur > avant.colonnes[i].hauteur) destination = i, ++grandies;
    }
    // Equal positions, as when the person opens the game, count 0 and 0 and also end here.
    if (videes != 1 || grandies != 1) origine = destination = -1;
}

// The seat's thread: the player's side of the protocol, with the person as its player.
void jouerPourLaPersonne(int fd, Interlocuteur &interlocuteur, const std::string &nom,
                         Position laissee) {
    protocole::Trame trame;
    // A greeting that fails skips the loop, so that the function still reaches its close.
    bool fini = !protocole::envoyerBonjour(fd, nom.c_str(), "");
    while (!fini && protocole::lireTrame(fd, trame) == protocole::Lecture::OK) {
        const char *faute = nullptr;
        if (trame.type == protocole::FIN) break;
        if (trame.type != protocole::TOUR ||
            !protocole::attendre(trame, protocole::TOUR, protocole::TAILLE_TOUR, &faute))
            continue; // BIENVENUE; a REFUS cannot come, every answer being a listed move
        const protocole::Tour tour = protocole::lireTour(trame);
        // With no move to choose from there is no index to answer, so the seat closes instead of
        // asking.
        if (!protocole::listeValide(tour.liste) || tour.liste.nombre == 0) break;
        int origine, destination;
        coupEntre(laissee, tour.position, origine, destination);
        int32_t indice = -1;
        switch (interlocuteur.choisir(tour.position, tour.liste, origine, destination,
                                      tour.pendule.resteMs, fd, indice)) {
        case Choix::COUP: {
            // Relies on the interlocutor: with COUP, indice must be an index of this very list,
            // since it is used here unchecked.
            const Coup &c = tour.liste.coups[indice];
            // Kept for the next TOUR, where coupEntre compares it with the new position to find
            // what the opponent played.
            laissee = jouerCoup(tour.position, c.origine, c.destination);
            fini = !protocole::envoyerReponse(fd, {1, indice});
            break;
        }
        // No frame announces the departure: closing the socket below is what tells the game.
        case Choix::ABANDON:
            fini = true;
            break;
        case Choix::FIN:
            // Leaves the switch only; the loop then reads on until FIN or the end of the
            // connection.
            break; // the frame that ended the game is read next
        }
    }
    // The thread owns this end, and every way out of the loop comes through here, so it is closed
    // exactly once.
    close(fd);
}

// The destinations open to one origin, in the list's order, as "13, 18"; an empty string means the
// cell has no move, which analyser tests.
std::string coupsDe(const ListeCoups &liste, int origine) {
    std::string r;
    for (int k = 0; k < liste.nombre; ++k)
        if (liste.coups[k].origine == origine)
            r += (r.empty() ? "" : ", ") + std::to_string(liste.coups[k].destination);
    return r;
}

// Each origin is compared with the one before it only, so the list must keep an origin's moves
// together: origins 3, 3, 7 give "3, 7", but 3, 7, 3 would name 3 twice.
std::string casesJouables(const ListeCoups &liste) {
    std::string r;
    int derniere = -1;
    for (int k = 0; k < liste.nombre; ++k)
        if (liste.coups[k].origine != derniere) {
            derniere = liste.coups[k].origine;
            r += (r.empty() ? "" : ", ") + std::to_string(derniere);
        }
    return r;
}

// What a line of input asks for: a move (indice), or an answer to show before asking again.
enum class Demande { COUP, ABANDON, REPONSE };

// The carriage return counts as a space, so that lines ending in CRLF are read like the others;
// lireLigne has already taken the newline off.
bool estEspace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Reads a cell number of one to three digits at p.
bool lireCase(const std::string &s, size_t &p, int &valeur) {
    // The cap of three digits keeps valeur at 999 at most. "1234" stops before the 4 and fails on
    // the digit left over, rather than being read as 123. Whether the cell exists is left to the
    // caller, and p has moved even on failure.
    const size_t debut = p;
    valeur = 0;
    while (p < s.size() && p - debut < 3 && s[p] >= '0' && s[p] <= '9')
        valeur = valeur * 10 + (s[p++] - '0');
    return p > debut && (p == s.size() || s[p] < '0' || s[p] > '9');
}

// Sorts one typed line into a move, a departure or an answer to show. indice is set only with COUP
// and reponse only with REPONSE. The whole line must be used up: anything left after the second
// cell makes it not understood.
Demande analyser(const std::string &brute, const ListeCoups &liste, int32_t &indice,
                 std::string &reponse) {
    size_t debut = 0, fin = brute.size();
    while (debut < fin && estEspace(brute[debut])) ++debut;
    while (fin > debut && estEspace(brute[fin - 1])) --fin;
    const std::string ligne = brute.substr(debut, fin - debut);
    if (ligne.empty())
        return reponse = _("No move typed: type the origin and the destination, for example "
                           "\"12 13\" or \"12-13\", or \"12?\" for the moves of cell 12."),
               Demande::REPONSE;
    if (ligne == "abandon") return Demande::ABANDON;
    if (ligne == "?")
        return reponse =
                   langue::formater(_("Cells that can move: %s."), casesJouables(liste).c_str()),
               Demande::REPONSE;
    // Checked before the messages below, which quote the line back.
    if (ligne.size() > 40)
        return reponse = _("Line too long: type the origin and the destination, for example "
                           "\"12 13\" or \"12-13\", or \"12?\" for the moves of cell 12."),
               Demande::REPONSE;
    const std::string incompris =
        langue::formater(_("\"%s\" is not understood: type the origin and the destination, for "
                           "example \"12 13\" or \"12-13\", or \"12?\" for the moves of cell 12."),
                         ligne.c_str());
    size_t p = 0;
    int origine = 0, destination = 0;
    if (!lireCase(ligne, p, origine)) return reponse = incompris, Demande::REPONSE;
    // Remembered to tell whether a space followed the origin: a space alone is enough to separate
    // the two cells.
    const size_t apresOrigine = p;
    while (p < ligne.size() && estEspace(ligne[p])) ++p;
    // The question mark must end the line; "12 ?" passes as well as "12?", the spaces being
    // skipped already.
    const bool question = p + 1 == ligne.size() && ligne[p] == '?';
    if (!question) {
        // Between the two cells: spaces, a dash or an arrow.
        bool separees = p > apresOrigine;
        // In "12 -> 13", p is 3 at the dash, 5 past the arrow, 6 past the space and 8, the line's
        // length, after 13.
        if (p < ligne.size() && ligne[p] == '-') {
            separees = true;
            if (++p < ligne.size() && ligne[p] == '>') ++p;
        }
        while (p < ligne.size() && estEspace(ligne[p])) ++p;
        // "12" alone fails for want of a separator, and "12 13 14" because p stops before the end.
        if (!separees || !lireCase(ligne, p, destination) || p != ligne.size())
            return reponse = incompris, Demande::REPONSE;
    }
    // A question has no destination, so 0, a cell that exists, takes its place in the check.
    for (int c : {origine, question ? 0 : destination})
        if (c >= NB_COLONNES)
            return reponse = langue::formater(_("There is no cell %d: the cells run from 0 to %d."),
                                              c, NB_COLONNES - 1),
                   Demande::REPONSE;
    // Worked out before the search, as both the answer to "12?" and the refusal of an illegal move
    // show it.
    const std::string depuis = coupsDe(liste, origine);
    const std::string coups =
        depuis.empty() ? langue::formater(_("Cell %d has no move."), origine)
                       : langue::formater(_("Moves of cell %d: to %s."), origine, depuis.c_str());
    if (question) return reponse = coups, Demande::REPONSE;
    // The index in the list as received is what the seat sends back, so the list must not be
    // sorted or filtered on the way.
    for (int k = 0; k < liste.nombre; ++k)
        if (liste.coups[k].origine == origine && liste.coups[k].destination == destination)
            return indice = k, Demande::COUP;
    reponse = langue::formater(_("%d -> %d is not a legal move. %s"), origine, destination,
                               coups.c_str());
    return Demande::REPONSE;
}

// How the wait for a line ended: a line read, the input ended with nothing left in the buffer, or
// veille ready because the game is over.
enum class Ligne { LUE, FIN_ENTREE, VEILLE };

// The next line typed, without its newline; a last line without one counts too.
Ligne lireLigne(Clavier &k, std::string &ligne, int veille) {
    for (;;) {
        const size_t nl = k.tampon.find('\n');
        // A line that never ends is cut, so that the buffer stays small.
        if (nl != std::string::npos || k.tampon.size() > 4096 ||
            (k.finEntree && !k.tampon.empty())) {
            // Without a newline nl is the largest size_t, so min takes the whole buffer. With "12
            // 13\n7", n is 5: the line is "12 13", six bytes are erased and "7" stays for the next
            // call.
            const size_t n = std::min(nl, k.tampon.size());
            ligne = k.tampon.substr(0, n);
            k.tampon.erase(0, std::min(n + 1, k.tampon.size()));
            return Ligne::LUE;
        }
        // Reached only once the buffer is empty, so a last line without a newline is still handed
        // over first.
        if (k.finEntree) return Ligne::FIN_ENTREE;
        pollfd f[2] = {{veille, POLLIN, 0}, {k.entree, POLLIN, 0}};
        if (poll(f, 2, -1) < 0) {
            // A signal only restarts the wait; another failure of poll counts as the end of the
            // input, which prevents an endless loop.
            if (errno != EINTR) k.finEntree = true;
            continue;
        }
        // Looked at before the keyboard, so that the end of the game wins over input that arrives
        // at the same moment.
        if (f[0].revents) return Ligne::VEILLE;
        if (!f[1].revents) continue;
        char octets[4096];
        const ssize_t n = read(k.entree, octets, sizeof octets);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0)
            k.finEntree = true;
        else
            k.tampon.append(octets, size_t(n));
    }
}

} // namespace

// The thread copies nom and depart but holds interlocuteur by reference: it must outlive the
// thread. When the socket pair cannot be made, siege and fil are left as they were.
Erreur asseoirPersonne(Interlocuteur &interlocuteur, const std::string &nom, const Position &depart,
                       Siege &siege, std::jthread &fil) {
    int paire[2];
    // Close-on-exec keeps both ends out of programs the referee starts; a copy held there would
    // keep the connection open after a close here.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0)
        return echec(std::string("socketpair : ") + strerror(errno));
    siege = Siege{};
    siege.genre = GenreSiege::PERSONNE;
    siege.fd = paire[0];
    fil = std::jthread([&interlocuteur, nom, depart, fd = paire[1]] {
        jouerPourLaPersonne(fd, interlocuteur, nom, depart);
    });
    return {};
}

int64_t resteDeLaPendule(const Partie &p, uint8_t couleur) {
    const Cadence &c = p.cadence[couleur];
    if (!c.active()) return -1;
    int coups = 0;
    for (const CoupJoue &j : p.coups) coups += j.couleur == couleur;
    const double reste = c.base + c.increment * coups - p.temps[couleur];
    return std::max<int64_t>(0, std::llround(reste * 1000));
}

// Adding 999 before dividing rounds up: 1 ms shows 0:01, 272000 shows 4:32 and 3725000 shows
// 1:02:05. Negative times show as 0:00.
std::string ecrirePendule(int64_t ms) {
    const int64_t s = (std::max<int64_t>(ms, 0) + 999) / 1000;
    char texte[32];
    if (s >= 3600)
        snprintf(texte, sizeof texte, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                 static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    else
        snprintf(texte, sizeof texte, "%lld:%02lld", static_cast<long long>(s / 60),
                 static_cast<long long>(s % 60));
    return texte;
}

// Draws the board once, then prompts until a line gives a move or a departure, the input ends or
// veille is ready. Wrong lines only repeat the prompt, not the board.
Choix Clavier::choisir(const Position &position, const ListeCoups &liste, int origine,
                       int destination, int32_t resteMs, int veille, int32_t &indice) {
    const auto debut = std::chrono::steady_clock::now();
    // Read once for the turn: the opponent's clock stands still while the person thinks.
    const int64_t resteAdverse = penduleAdverse ? penduleAdverse->load() : -1;
    // The prompt, with the clocks as they stand when it is written: the person's runs.
    const auto invite = [&] {
        std::string pendules;
        if (resteMs >= 0) {
            // resteMs dates from the start of the turn, so the time since then is taken off at
            // each prompt: 272000 asked again after five seconds shows 4:27.
            const auto ecoule = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - debut);
            pendules =
                langue::formater(_("you %s"), ecrirePendule(resteMs - ecoule.count()).c_str());
        }
        if (resteAdverse >= 0)
            pendules += (pendules.empty() ? "" : ", ") + affichable(adversaire) + " " +
                        ecrirePendule(resteAdverse);
        if (pendules.empty()) return std::string(_("Your move: "));
        const bool deux = resteMs >= 0 && resteAdverse >= 0;
        return langue::formater(deux ? _("Your move (clocks: %s): ") : _("Your move (clock: %s): "),
                                pendules.c_str());
    };
    const bool terminal = isatty(entree);
    // What was typed while the opponent thought was not an answer to this turn.
    if (terminal) {
        // Two places can hold early typing: the terminal's queue and the bytes lireLigne had
        // already read. A pipe keeps both, since its lines are the answers to turns to come.
        tcflush(entree, TCIFLUSH);
        tampon.clear();
    }
    fputc('\n', sortie);
    plateau::dessinerPosition(sortie, position, couleurs, origine, destination);
    if (origine >= 0) fprintf(sortie, _("Opponent's last move: %d -> %d\n"), origine, destination);
    // How to answer is told on the first turn; later the prompt is enough.
    if (premierTour)
        fprintf(sortie,
                _("Your turn (%s): type the origin and the destination (\"12 13\" or \"12-13\"), "
                  "\"12?\" for the moves of cell 12, \"?\" for the cells that can move, "
                  "\"abandon\" to leave.\n"),
                motCouleur(position.tour));
    else
        fprintf(sortie, _("Your turn (%s).\n"), motCouleur(position.tour));
    premierTour = false;
    for (;;) {
        fputs(invite().c_str(), sortie);
        // The prompt has no newline, so without this flush it could stay in the buffer while the
        // program waits.
        fflush(sortie);
        std::string ligne;
        switch (lireLigne(*this, ligne, veille)) {
        case Ligne::FIN_ENTREE:
            fputs(_("\nEnd of input: you leave the game.\n"), sortie);
            fflush(sortie);
            return Choix::ABANDON;
        case Ligne::VEILLE:
            // The game is over (Ctrl-C): its own last line ends the prompt's, from the other
            // thread, so nothing is written here that could come out of order with it.
            return Choix::FIN;
        case Ligne::LUE:
            break;
        }
        // On a terminal the line is already on the screen; from a pipe it is shown as typed.
        if (!terminal) fprintf(sortie, "%s\n", ligne.c_str());
        std::string reponse;
        switch (analyser(ligne, liste, indice, reponse)) {
        case Demande::COUP:
            fflush(sortie);
            return Choix::COUP;
        case Demande::ABANDON:
            fputs(_("You resign the game.\n"), sortie);
            fflush(sortie);
            return Choix::ABANDON;
        case Demande::REPONSE:
            fprintf(sortie, "%s\n", reponse.c_str());
            break;
        }
    }
}

void NarrateurPersonne::debut(const Partie &p, const Position &position) {
    // Stored before the choice below, so that the clock is up to date whichever narration is used.
    penduleAdverse = resteDeLaPendule(p, personne == JAUNE ? ROUGE : JAUNE);
    // The full narration is kept when the opponent moves next, and also when the person has no
    // legal move: no prompt would then come to draw the board.
    if (position.tour != personne || getCoupsLegaux(position).nombre == 0)
        return NarrateurTerminal::debut(p, position);
    printf(_("Game: yellow = %s, red = %s\n"), p.jaune.c_str(), p.rouge.c_str());
    fflush(stdout);
}

void NarrateurPersonne::coup(const Partie &p, int numero, const CoupJoue &c,
                             const Position &apres) {
    penduleAdverse = resteDeLaPendule(p, personne == JAUNE ? ROUGE : JAUNE);
    // Same rule as in debut: the short line is used only if a prompt with the board will follow.
    if (apres.tour != personne || getCoupsLegaux(apres).nombre == 0)
        return NarrateurTerminal::coup(p, numero, c, apres);
    printf(c.hasard ? _("\nMove %d: %s (%s) plays %d -> %d (drawn at random by the referee)\n")
                    : _("\nMove %d: %s (%s) plays %d -> %d\n"),
           numero, motCouleur(c.couleur), p.nom(c.couleur).c_str(), c.coup.origine,
           c.coup.destination);
    fflush(stdout);
}

// The person's time runs out while the prompt waits for a line: the forfeit starts a line of
// its own.
void NarrateurPersonne::forfait(const Partie &p) {
    // A person who resigns or whose input ends needs no extra newline: Clavier::choisir has
    // already finished that line with its message.
    if (p.forfait.couleur == personne && p.forfait.genre == GenreForfait::TEMPS) putchar('\n');
    NarrateurTerminal::forfait(p);
}

} // namespace arbitre

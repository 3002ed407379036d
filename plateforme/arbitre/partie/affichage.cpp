#include "partie/affichage.h"

#include "langue.h"
#include "vaskor.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace arbitre {

std::string stocke::reponsesRefusees(int essais) {
    return std::to_string(essais) + " réponses refusées";
}

std::string stocke::indiceHorsListe(int32_t indice, int nombre) {
    return "indice " + std::to_string(indice) + " hors de la liste (0 à " +
           std::to_string(nombre - 1) + ")";
}

namespace {

struct Traduction {
    const char *stocke, *message;
};

constexpr Traduction TRADUCTIONS[] = {
    {stocke::PENDULE_EPUISEE, N_("clock run out")},
    {stocke::PAS_DE_REPONSE, N_("no answer in the time allowed")},
    {stocke::NE_LIT_PAS, N_("does not read its messages")},
    {stocke::LONGUEUR_INVALIDE, N_("frame of invalid length")},
    {stocke::CONNEXION_PERDUE, N_("connection lost")},
    {stocke::REPONSE_INVALIDE, N_("invalid answer")},
    {stocke::AUCUN_COUP_CHOISI, N_("no move chosen")},
    {"pas de salut dans le temps permis", N_("no greeting in the time allowed")},
    {"la personne a quitté la partie", N_("the person left the game")},
};

// A protocol fault, followed by the type of the frame received: "type de trame inattendu (FIN)".
constexpr Traduction FAUTES[] = {
    {stocke::TYPE_INATTENDU, N_("unexpected frame type (%s)")},
    {stocke::TAILLE_INVALIDE, N_("invalid frame size (%s)")},
};

// What the seats write when a program ends: "connexion perdue (tué par le signal 11 (...))",
// followed by the program's last line of error output (its own words, kept as they are).
constexpr Traduction FINS[] = {
    {"connexion perdue à l'accueil", N_("connection lost at the greeting")},
    {stocke::CONNEXION_PERDUE, N_("connection lost")},
    {"temps de processeur dépassé", N_("processor time exceeded")},
    {"fichier trop grand", N_("file too large")},
};

// How the program ended, inside the parentheses; empty when the seats did not write it.
std::string commentAffiche(const std::string &c) {
    if (c == "le joueur a fermé sa connexion") return _("the player closed its connection");
    int n = 0, lus = 0;
    char fin = 0;
    if (sscanf(c.c_str(), "tué par le signal %d%n%c", &n, &lus, &fin) >= 1) {
        if (size_t(lus) == c.size()) return langue::formater(_("killed by signal %d"), n);
        if (c.compare(lus, 2, " (") == 0 && c.back() == ')')
            return langue::formater(_("killed by signal %d (%s)"), n,
                                    c.substr(lus + 2, c.size() - lus - 3).c_str());
    }
    if (sscanf(c.c_str(), "terminé avec le code %d%n", &n, &lus) == 1 && size_t(lus) == c.size())
        return langue::formater(_("exited with code %d"), n);
    return {};
}

// A program's end as the seats write it, in the reader's language; empty when it is not one.
std::string finAffichee(const std::string &s) {
    for (const Traduction &t : FINS) {
        const size_t n = strlen(t.stocke);
        if (s.compare(0, n, t.stocke) != 0 || s.compare(n, 2, " (") != 0) continue;
        // The parenthesis that closes the comment: a signal's description holds its own.
        size_t fin = n + 1;
        for (int profondeur = 0; fin < s.size(); ++fin) {
            profondeur += s[fin] == '(' ? 1 : s[fin] == ')' ? -1 : 0;
            if (profondeur == 0) break;
        }
        if (fin >= s.size()) return {};
        const std::string comment = commentAffiche(s.substr(n + 2, fin - n - 2));
        const std::string reste = s.substr(fin + 1);
        if (comment.empty() || (!reste.empty() && reste.compare(0, 3, " : ") != 0)) return {};
        return reste.empty() ? langue::formater(_("%s (%s)"), _(t.message), comment.c_str())
                             : langue::formater(_("%s (%s): %s"), _(t.message), comment.c_str(),
                                                reste.substr(3).c_str());
    }
    int mio = 0, lus = 0;
    if (sscanf(s.c_str(), "mémoire dépassée (limite de %d Mio)%n", &mio, &lus) == 1 &&
        size_t(lus) == s.size())
        return langue::formater(_("memory exceeded (limit of %d MiB)"), mio);
    return {};
}

// The number written at byte p of s, within an int and a little less (the list's length is its
// last index plus one).
bool nombreEn(const std::string &s, size_t p, long &n) {
    if (p >= s.size()) return false;
    const char *debut = s.c_str() + p;
    char *fin = nullptr;
    errno = 0;
    n = strtol(debut, &fin, 10);
    return fin != debut && errno == 0 && n > INT_MIN && n < INT_MAX;
}

} // namespace

std::string motifAffiche(const std::string &s) {
    for (const Traduction &t : TRADUCTIONS)
        if (s == t.stocke) return _(t.message);
    if (std::string fin = finAffichee(s); !fin.empty()) return fin;
    for (const Traduction &t : FAUTES) {
        const size_t n = strlen(t.stocke);
        if (s.size() > n + 3 && s.compare(0, n, t.stocke) == 0 && s.compare(n, 2, " (") == 0 &&
            s.back() == ')')
            return langue::formater(_(t.message), s.substr(n + 2, s.size() - n - 3).c_str());
    }
    // The numbers read back must write the stored text again: anything else is not the game's.
    long essais = 0, indice = 0, dernier = 0;
    if (nombreEn(s, 0, essais) && s == stocke::reponsesRefusees(int(essais)))
        return langue::formater(
            langue::pluriel("%d answer refused", "%d answers refused", (unsigned long)essais),
            int(essais));
    const size_t apres = s.find(" hors de la liste (0 à ");
    if (s.compare(0, 7, "indice ") == 0 && apres != std::string::npos && nombreEn(s, 7, indice) &&
        nombreEn(s, apres + strlen(" hors de la liste (0 à "), dernier) &&
        s == stocke::indiceHorsListe(int32_t(indice), int(dernier + 1)))
        return langue::formater(_("index %d outside the list (0 to %d)"), int(indice),
                                int(dernier));
    return s;
}

} // namespace arbitre

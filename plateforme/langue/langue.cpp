#include "langue.h"

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <libintl.h>
#include <string>
#include <unistd.h>

namespace langue {

namespace {

constexpr const char *DOMAINE = "vaskor";

bool existe(const std::string &chemin) {
    return access(chemin.c_str(), R_OK) == 0;
}

// The folder of the program or library this code is part of: the host's catalogue is found beside
// libhote, the referee's beside the referee, wherever each was started from.
std::string dossierDuCode() {
    Dl_info info{};
    std::string chemin;
    if (dladdr(reinterpret_cast<void *>(&choisirLangue), &info) != 0 && info.dli_fname &&
        std::strchr(info.dli_fname, '/'))
        chemin = info.dli_fname;
    char reel[4096];
    if (chemin.empty()) {
        const ssize_t n = readlink("/proc/self/exe", reel, sizeof reel - 1);
        if (n <= 0) return {};
        chemin.assign(reel, static_cast<size_t>(n));
    } else if (realpath(chemin.c_str(), reel)) {
        chemin = reel;
    }
    const size_t barre = chemin.rfind('/');
    return barre == std::string::npos ? std::string() : chemin.substr(0, barre);
}

// share/locale beside bin/ or lib/ (or lib/<arch>/) of a build or an installation; the
// installation's own folder when the program was moved alone.
std::string dossierDesCatalogues() {
    const std::string ici = dossierDuCode();
    for (const char *relatif : {"/../share/locale", "/../../share/locale"}) {
        const std::string d = ici + relatif;
        if (!ici.empty() && existe(d + "/fr/LC_MESSAGES/vaskor.mo")) return d;
    }
    return VASKOR_LOCALEDIR;
}

// The locale the environment asks for messages, as setlocale reads it.
std::string localeDemandee() {
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *valeur = getenv(variable);
        if (valeur && *valeur) return valeur;
    }
    return "C";
}

bool preparer() {
    // Messages only: numbers, character classes and collation stay those of "C".
    if (!setlocale(LC_MESSAGES, "")) {
        // A locale this machine lacks (fr_FR.UTF-8 without the locales package) would leave "C",
        // where gettext translates nothing: its language is still the one the user asked for,
        // given through LANGUAGE (unless set already) under C.UTF-8, where LANGUAGE is read.
        setlocale(LC_MESSAGES, "C.UTF-8");
        std::string demandee = localeDemandee();
        demandee = demandee.substr(0, demandee.find_first_of(".@"));
        if (demandee != "C" && demandee != "POSIX") setenv("LANGUAGE", demandee.c_str(), 0);
    }
    bindtextdomain(DOMAINE, dossierDesCatalogues().c_str());
    // The C library's own messages (strerror, strsignal) stay as they always were, whatever the
    // language: they go into records (a player killed by a signal), and under LC_CTYPE "C" they
    // would lose their accents. No catalogue is ever found under /dev/null.
    bindtextdomain("libc", "/dev/null");
    // The catalogues are UTF-8, and so is everything the system writes, whatever LC_CTYPE says.
    bind_textdomain_codeset(DOMAINE, "UTF-8");
    return true;
}

} // namespace

void choisirLangue() {
    // A message is often built beside strerror(errno): the first one's setup must not change it.
    const int erreur = errno;
    [[maybe_unused]] static const bool pret = preparer();
    errno = erreur;
}

const char *traduire(const char *texte) {
    choisirLangue();
    return dgettext(DOMAINE, texte);
}

const char *traduireDansContexte(const char *contexte, const char *texte) {
    choisirLangue();
    // gettext's convention: the context and the text joined by EOT form the key.
    const std::string cle = std::string(contexte) + '\004' + texte;
    const char *t = dgettext(DOMAINE, cle.c_str());
    return t == cle.c_str() || std::strcmp(t, cle.c_str()) == 0 ? texte : t;
}

const char *pluriel(const char *un, const char *plusieurs, unsigned long n) {
    choisirLangue();
    return dngettext(DOMAINE, un, plusieurs, n);
}

std::string formater(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list copie;
    va_copy(copie, args);
    const int n = vsnprintf(nullptr, 0, format, copie);
    va_end(copie);
    std::string texte(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) vsnprintf(texte.data(), texte.size() + 1, format, args);
    va_end(args);
    return texte;
}

std::string nombre(double x, int decimales) {
    char texte[64];
    snprintf(texte, sizeof texte, "%.*f", decimales, x);
    std::string s = texte;
    const size_t point = s.find('.');
    if (point != std::string::npos) s.replace(point, 1, P_("decimal separator", "."));
    return s;
}

const char *code() {
    return P_("language code", "en");
}

} // namespace langue

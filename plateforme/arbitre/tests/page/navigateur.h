// A headless Chromium driven through its DevTools protocol on a pipe (--remote-debugging-pipe):
// just what the page's test needs, on the standard library, POSIX and nlohmann-json.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <sys/types.h>
#include <vector>

namespace page_test {

using nlohmann::json;

// The Chromium to use: $CHROMIUM when set, else /usr/bin/chromium; empty when it is not there.
std::string cheminNavigateur();

class Navigateur {
  public:
    Navigateur() = default;
    Navigateur(const Navigateur &) = delete;
    Navigateur &operator=(const Navigateur &) = delete;
    ~Navigateur() { fermer(); }

    // Starts the browser with a fresh profile in dossierProfil; its own output goes to journal.
    // Throws when it does not start or does not answer.
    void lancer(const std::string &programme, const std::string &dossierProfil,
                const std::string &journal);
    // Sends one command and waits for its answer; throws on an error answer or a timeout.
    json appeler(const std::string &methode, const json &parametres = json::object(),
                 const std::string &session = "");
    // Waits for an event of that method and session received from the depuis-th event on (see
    // evenements()); throws on a timeout.
    json attendre(const std::string &methode, const std::string &session, size_t depuis);
    // Every event received so far, in order.
    const std::vector<json> &evenements() const { return evenements_; }
    void fermer();

  private:
    void envoyer(const json &message);
    json recevoir(); // the next message; throws on a timeout or when the browser is gone

    pid_t pid_ = -1;
    int versNavigateur_ = -1, depuisNavigateur_ = -1;
    int prochainId_ = 1;
    std::string tampon_;
    std::vector<json> evenements_;
};

// One tab, attached in flat mode; in the given browser context (Target.createBrowserContext), with
// its own cookies and cache, when there is one.
class Onglet {
  public:
    explicit Onglet(Navigateur &navigateur, const std::string &contexte = "");
    // Sets the viewport in CSS pixels (mobile: a phone's), then loads the page and waits for it.
    void ouvrir(const std::string &url, int largeur, int hauteur, bool mobile);
    json evaluer(const std::string &expression); // the value of a JS expression; throws on error
    void touche(const std::string &nom);         // one key press: ArrowRight, Home, End, ...
    void cliquer(double x, double y);            // a left click at viewport coordinates
    // Scrolls the element into view and clicks its middle; throws when something else is there.
    void cliquerSur(const std::string &selecteur);
    // A PNG of the whole page (beyond the viewport too).
    std::string capture();
    const std::string &session() const { return session_; }

  private:
    Navigateur &n_;
    std::string session_;
};

std::string decoderBase64(const std::string &texte);

} // namespace page_test

/*
 * Starts a Chromium process and drives it over two pipes. Each command goes out as JSON ended by a
 * NUL byte under a fresh id, and its answer is the message that brings that id back. Messages
 * without an id are events and pile up in one list, so a caller notes the list's length before it
 * triggers something and searches from there. A tab holds a reference to the browser and puts its
 * session id in its commands, so it must not outlive the browser object. The pipe is read only
 * while a call waits, on the caller's thread.
 */
#include "navigateur.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace page_test {

namespace {

constexpr int DELAI_MS = 30000; // an answer that takes longer means the browser is stuck

// Headless, without sandbox (the tests run as root in CI), nothing in the background; no name
// resolves and no address but loopback is reached, so whatever the browser tries, nothing leaves
// the machine (the pages are a file or the referee on loopback, and what they ask for is still
// seen by the test).
constexpr const char *OPTIONS[] = {"--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--disable-extensions",
                                   "--disable-default-apps",
                                   "--disable-domain-reliability",
                                   "--metrics-recording-only",
                                   "--no-pings",
                                   "--mute-audio",
                                   "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"};

// Keys the test presses, with the codes a real keyboard gives them.
struct Touche {
    // Sent as both the key and the code of the event, which works because the two names are the
    // same for these keys; a letter would need two ("a" and "KeyA").
    const char *nom;
    int code;
};
constexpr Touche TOUCHES[] = {{"ArrowLeft", 37}, {"ArrowUp", 38}, {"ArrowRight", 39},
                              {"ArrowDown", 40}, {"Home", 36},    {"End", 35}};

} // namespace

// A CHROMIUM that is set but cannot be executed gives an empty string: there is no fallback to the
// default path.
std::string cheminNavigateur() {
    const char *env = getenv("CHROMIUM");
    const std::string chemin = env != nullptr ? env : "/usr/bin/chromium";
    return access(chemin.c_str(), X_OK) == 0 ? chemin : "";
}

void Navigateur::lancer(const std::string &programme, const std::string &dossierProfil,
                        const std::string &journal) {
    // The browser reads vers[0] and this process writes vers[1]; depuis goes the other way.
    int vers[2], depuis[2];
    // Close-on-exec keeps this process's ends out of the browser. The copies dup2 makes on 3 and 4
    // do not carry the flag, so those two do survive the exec.
    if (pipe2(vers, O_CLOEXEC) != 0 || pipe2(depuis, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe : ") + strerror(errno));
    // Out of the way of 3 and 4, so that no dup2 below overwrites another end before it is used.
    for (int *fd : {&vers[0], &vers[1], &depuis[0], &depuis[1]}) {
        // Takes the lowest free descriptor from 10 up. If depuis[1] were 3, say, copying vers[0]
        // onto 3 would destroy it before it was copied to 4.
        const int haut = fcntl(*fd, F_DUPFD_CLOEXEC, 10);
        close(*fd);
        *fd = haut;
    }
    // The browser reads commands on its descriptor 3 and writes answers on its descriptor 4.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The actions run in the child in the order they are added: 2 is copied from 1 after 1 is
    // opened on the journal, so both streams end up there.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_adddup2(&fa, vers[0], 3);
    posix_spawn_file_actions_adddup2(&fa, depuis[1], 4);
    // Its own process group, so that whatever it leaves behind can be ended with it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is what lets fermer signal
    // the whole group with -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<std::string> args = {programme};
    args.insert(args.end(), std::begin(OPTIONS), std::end(OPTIONS));
    args.insert(args.end(),
                {"--user-data-dir=" + dossierProfil, "--remote-debugging-pipe", "about:blank"});
    // These pointers lead into the strings of args, which must not change or go away before the
    // spawn.
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int r = posix_spawn(&pid_, programme.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    // The browser has its own copies by now. If depuis[1] stayed open here, read would not report
    // the end of the stream when the browser dies, and recevoir would wait for its whole delay.
    close(vers[0]);
    close(depuis[1]);
    versNavigateur_ = vers[1];
    depuisNavigateur_ = depuis[0];
    // posix_spawn returns the error number instead of setting errno. pid_ goes back to -1 so that
    // fermer does not wait for or signal a process that was never started.
    if (r != 0) {
        pid_ = -1;
        throw std::runtime_error(programme + " : " + strerror(r));
    }
    appeler("Browser.getVersion"); // answers once the browser is ready
}

void Navigateur::envoyer(const json &message) {
    // The NUL ends the message. It cannot occur earlier, since dump writes a zero character inside
    // a string as an escape.
    const std::string texte = message.dump() + '\0';
    // A pipe may take only part of the text, so each turn resumes after the bytes already written.
    for (size_t fait = 0; fait < texte.size();) {
        const ssize_t n = write(versNavigateur_, texte.data() + fait, texte.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("navigateur : ") + strerror(errno));
        fait += size_t(n);
    }
}

json Navigateur::recevoir() {
    // The deadline covers one message, however many reads it takes. A caller that goes on to the
    // next message starts a new one, so a call that receives many events can last longer than
    // DELAI_MS.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(DELAI_MS);
    for (;;) {
        // The buffer is searched before the pipe is read, because one read can bring several
        // messages or a piece of one. After "A", NUL, "B", this returns A and leaves B for the
        // next call to complete.
        const size_t fin = tampon_.find('\0');
        if (fin != std::string::npos) {
            json message = json::parse(tampon_.substr(0, fin));
            tampon_.erase(0, fin + 1);
            return message;
        }
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
                               limite - std::chrono::steady_clock::now())
                               .count();
        if (reste <= 0) throw std::runtime_error("navigateur : pas de réponse");
        pollfd p{depuisNavigateur_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the check on reste decides
        // whether to give up.
        if (poll(&p, 1, int(reste)) <= 0) continue;
        char bloc[65536];
        const ssize_t n = read(depuisNavigateur_, bloc, sizeof bloc);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("navigateur : fermé");
        tampon_.append(bloc, size_t(n));
    }
}

json Navigateur::appeler(const std::string &methode, const json &parametres,
                         const std::string &session) {
    const int id = prochainId_++;
    json message = {{"id", id}, {"method", methode}, {"params", parametres}};
    if (!session.empty()) message["sessionId"] = session;
    envoyer(message);
    for (;;) {
        json reponse = recevoir();
        if (!reponse.contains("id")) {
            // Kept for attendre: an event caused by a command may come in before the command's own
            // answer.
            evenements_.push_back(std::move(reponse));
            continue;
        }
        // The late answer of a call that had given up on its timeout is dropped here, so that it
        // is not taken for this one.
        if (reponse["id"] != id) continue;
        if (reponse.contains("error"))
            throw std::runtime_error(methode + " : " + reponse["error"].dump());
        return reponse["result"];
    }
}

// Events already in the list count, so one that came in during an earlier appeler is found without
// reading. The event is copied and stays in the list: a second wait with the same depuis returns
// the same one. An empty session matches events that carry no sessionId.
json Navigateur::attendre(const std::string &methode, const std::string &session, size_t depuis) {
    for (;;) {
        for (size_t i = depuis; i < evenements_.size(); ++i) {
            const json &e = evenements_[i];
            if (e.value("method", "") == methode && e.value("sessionId", "") == session) return e;
        }
        json message = recevoir();
        if (!message.contains("id")) evenements_.push_back(std::move(message));
    }
}

// Can be called again, by the destructor for instance: pid_ is -1 once the browser has been ended
// or when none was started.
void Navigateur::fermer() {
    if (pid_ < 0) return;
    try {
        appeler("Browser.close");
    } catch (const std::exception &) {
        // Gone already, or stuck: ended below.
    }
    close(versNavigateur_);
    close(depuisNavigateur_);
    int statut;
    bool fini = false;
    // 200 waits of 50 ms leave the browser about 10 seconds to exit by itself before it is killed.
    for (int i = 0; i < 200 && !fini; ++i) {
        fini = waitpid(pid_, &statut, WNOHANG) == pid_;
        if (!fini) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!fini) {
        kill(-pid_, SIGKILL); // the group it leads: only what this test started
        // Collects the killed process, which would otherwise remain as a zombie.
        waitpid(pid_, &statut, 0);
    }
    pid_ = -1;
}

Onglet::Onglet(Navigateur &navigateur, const std::string &contexte) : n_(navigateur) {
    // The tab starts blank so that the domains below are enabled before a real page loads; without
    // Page.enable, the load event ouvrir waits for would not be sent.
    json parametres = {{"url", "about:blank"}};
    if (!contexte.empty()) parametres["browserContextId"] = contexte;
    const std::string cible = n_.appeler("Target.createTarget", parametres)["targetId"];
    session_ =
        n_.appeler("Target.attachToTarget", {{"targetId", cible}, {"flatten", true}})["sessionId"];
    for (const char *domaine : {"Page.enable", "Runtime.enable", "Network.enable", "Log.enable"})
        n_.appeler(domaine, json::object(), session_);
}

void Onglet::ouvrir(const std::string &url, int largeur, int hauteur, bool mobile) {
    // Set before navigating, so that the page is laid out at this size from the start. A scale
    // factor of 1 makes one CSS pixel one image pixel.
    n_.appeler(
        "Emulation.setDeviceMetricsOverride",
        {{"width", largeur}, {"height", hauteur}, {"deviceScaleFactor", 1}, {"mobile", mobile}},
        session_);
    // Taken before the navigation, as the load event may already be listed when Page.navigate
    // answers. With 12 events so far the search starts at index 12, which leaves out the load of
    // an earlier page.
    const size_t depuis = n_.evenements().size();
    n_.appeler("Page.navigate", {{"url", url}}, session_);
    n_.attendre("Page.loadEventFired", session_, depuis);
}

json Onglet::evaluer(const std::string &expression) {
    const json r = n_.appeler("Runtime.evaluate",
                              {{"expression", expression}, {"returnByValue", true}}, session_);
    // A script that throws is still a successful answer for the protocol, so appeler does not
    // notice it.
    if (r.contains("exceptionDetails"))
        throw std::runtime_error("JS : " + r["exceptionDetails"].dump());
    // An expression that gives undefined has no value field and comes back as a JSON null.
    return r["result"].value("value", json());
}

void Onglet::touche(const std::string &nom) {
    int code = 0;
    for (const Touche &t : TOUCHES)
        if (nom == t.nom) code = t.code;
    // 0 means not found; no key in the table has that code.
    if (code == 0) throw std::runtime_error("touche inconnue : " + nom);
    for (const char *genre : {"rawKeyDown", "keyUp"})
        n_.appeler("Input.dispatchKeyEvent",
                   {{"type", genre},
                    {"key", nom},
                    {"code", nom},
                    {"windowsVirtualKeyCode", code},
                    {"nativeVirtualKeyCode", code}},
                   session_);
}

void Onglet::cliquer(double x, double y) {
    // The pointer moves there first, so that the page sees it arrive before the button goes down.
    n_.appeler("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", x}, {"y", y}}, session_);
    for (const char *genre : {"mousePressed", "mouseReleased"})
        n_.appeler("Input.dispatchMouseEvent",
                   {{"type", genre}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}},
                   session_);
}

// Dumping the selector as JSON makes it a quoted JavaScript string, so quotes inside it do not
// break the script. The point is worked out after the scroll, in viewport coordinates, as cliquer
// expects: an element 100 wide with its left edge at 20 is clicked at x = 70.
void Onglet::cliquerSur(const std::string &selecteur) {
    // The point must land on the element itself (or inside it), as a person's click would.
    const json r = evaluer("(() => { const e = document.querySelector(" + json(selecteur).dump() +
                           "); if (!e) return null; e.scrollIntoView({block: 'center'});"
                           " const b = e.getBoundingClientRect();"
                           " const x = b.left + b.width / 2, y = b.top + b.height / 2;"
                           " const l = document.elementFromPoint(x, y);"
                           " return {x, y, touche: !!l && (l === e || e.contains(l))}; })()");
    if (r.is_null()) throw std::runtime_error("pas d'élément " + selecteur);
    // Also the case when the middle falls outside the viewport, where elementFromPoint gives null.
    if (!r["touche"].get<bool>()) throw std::runtime_error(selecteur + " est caché");
    cliquer(r["x"].get<double>(), r["y"].get<double>());
}

std::string Onglet::capture() {
    // The content size is in CSS pixels, as the clip is, so at scale 1 the clip covers the whole
    // page.
    const json mesures = n_.appeler("Page.getLayoutMetrics", json::object(), session_);
    const json &taille = mesures["cssContentSize"];
    const json r = n_.appeler("Page.captureScreenshot",
                              {{"format", "png"},
                               {"captureBeyondViewport", true},
                               {"clip",
                                {{"x", 0},
                                 {"y", 0},
                                 {"width", taille["width"]},
                                 {"height", taille["height"]},
                                 {"scale", 1}}}},
                              session_);
    return decoderBase64(r["data"].get<std::string>());
}

// Each character adds 6 bits, and a byte is taken as soon as 8 are waiting. For "TWE=", 19 and 22
// make 12 bits, which give 77 ('M') and leave 4; E brings them to 10, which give 97 ('a'). The 2
// bits left at the end are dropped.
std::string decoderBase64(const std::string &texte) {
    std::string r;
    unsigned valeur = 0;
    int bits = 0;
    for (const char c : texte) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue; // padding
        valeur = (valeur << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already used stay in valeur above the byte, hence the mask; they fall off the
            // top of the unsigned value as it shifts.
            r += char((valeur >> bits) & 0xff);
        }
    }
    return r;
}

} // namespace page_test

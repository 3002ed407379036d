#include "rapports/serveur.h"

#include "langue.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace arbitre {

namespace {

using Horloge = std::chrono::steady_clock;

struct Connexion {
    int fd = -1;
    std::string cle; // the address as the limits count it
    std::string ip;  // the visitor's address, for the routes
    int port = 0;
    std::string tampon; // bytes received and not yet read by the parser, from lu on
    size_t lu = 0;
    Horloge::time_point limite; // when its head must be whole
    int requetes = 0;           // requests served on it
};
using Lien = std::unique_ptr<Connexion>;

std::string texteAdresse(const sockaddr_storage &a) {
    char texte[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(a).sin_addr, texte, sizeof texte);
    else if (a.ss_family == AF_INET6) {
        const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 &>(a).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&v6))
            inet_ntop(AF_INET, v6.s6_addr + 12, texte, sizeof texte);
        else
            inet_ntop(AF_INET6, &v6, texte, sizeof texte);
    }
    return texte;
}

int portDe(const sockaddr_storage &a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in &>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6 &>(a).sin6_port);
    return 0;
}

// One machine holds a whole /64 of IPv6 addresses: it counts as one address.
std::string cleDe(const sockaddr_storage &a) {
    if (a.ss_family != AF_INET6) return texteAdresse(a);
    const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 &>(a).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) return texteAdresse(a);
    in6_addr prefixe{};
    memcpy(prefixe.s6_addr, v6.s6_addr, 8);
    char texte[INET6_ADDRSTRLEN] = "";
    inet_ntop(AF_INET6, &prefixe, texte, sizeof texte);
    return std::string(texte) + "/64";
}

// Where the head ends (just past its blank line), or npos while it is not whole.
size_t finDeTete(const Connexion &c) {
    const std::string_view t = std::string_view(c.tampon).substr(c.lu);
    const size_t crlf = t.find("\r\n\r\n"), lf = t.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::string::npos;
    return crlf < lf ? crlf + 4 : lf + 2;
}

// The target of the request line "METHOD TARGET VERSION".
std::string_view cibleDe(const Connexion &c) {
    std::string_view ligne = std::string_view(c.tampon).substr(c.lu);
    ligne = ligne.substr(0, ligne.find('\n'));
    const size_t a = ligne.find(' ');
    if (a == std::string_view::npos) return {};
    const size_t b = ligne.find(' ', a + 1);
    return ligne.substr(a + 1, b == std::string_view::npos ? b : b - a - 1);
}

std::string reponseFixe(int statut, const char *raison, const std::string &corps) {
    return "HTTP/1.1 " + std::to_string(statut) + " " + raison +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(corps.size()) +
           "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n"
           "X-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n" +
           corps;
}

// The request as cpp-httplib reads it: the bytes the hall already holds, then the socket, all
// before the request's deadline; each write waits at most delaiEcritureMs; the server's end
// breaks every wait.
class FluxBorne : public httplib::Stream {
  public:
    FluxBorne(Connexion &c, int arret, Horloge::time_point limite, int delaiEcritureMs)
        : c_(c), arret_(arret), limite_(limite), delaiEcritureMs_(delaiEcritureMs) {}

    bool is_readable() const override {
        return c_.lu < c_.tampon.size() || attendre(POLLIN, restantMs());
    }
    bool is_writable() const override { return attendre(POLLOUT, delaiEcritureMs_); }

    ssize_t read(char *ptr, size_t size) override {
        if (c_.lu < c_.tampon.size()) {
            const size_t n = std::min(size, c_.tampon.size() - c_.lu);
            memcpy(ptr, c_.tampon.data() + c_.lu, n);
            c_.lu += n;
            if (c_.lu == c_.tampon.size()) {
                c_.tampon.clear();
                c_.lu = 0;
            }
            return ssize_t(n);
        }
        for (;;) {
            if (!attendre(POLLIN, restantMs())) return -1;
            const ssize_t n = recv(c_.fd, ptr, size, 0);
            if (n >= 0 || (errno != EAGAIN && errno != EINTR)) return n;
        }
    }
    ssize_t write(const char *ptr, size_t size) override {
        if (!is_writable()) return -1;
        const ssize_t n = send(c_.fd, ptr, size, MSG_NOSIGNAL);
        return n < 0 && (errno == EAGAIN || errno == EINTR) ? 0 : n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        ip = c_.ip;
        port = c_.port;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage a{};
        socklen_t l = sizeof a;
        if (getsockname(c_.fd, reinterpret_cast<sockaddr *>(&a), &l) != 0) return;
        ip = texteAdresse(a);
        port = portDe(a);
    }
    socket_t socket() const override { return c_.fd; }

  private:
    Connexion &c_;
    int arret_;
    Horloge::time_point limite_;
    int delaiEcritureMs_;

    int restantMs() const {
        const auto reste =
            std::chrono::ceil<std::chrono::milliseconds>(limite_ - Horloge::now()).count();
        return reste < 0 ? 0 : int(reste);
    }
    // Whether the socket is ready for events within ms, and the server still serving.
    bool attendre(short evenements, int ms) const {
        const auto fin = Horloge::now() + std::chrono::milliseconds(ms);
        for (;;) {
            pollfd f[2] = {{c_.fd, evenements, 0}, {arret_, POLLIN, 0}};
            const int r = poll(f, 2, ms);
            if (r >= 0) return r > 0 && !f[1].revents && (f[0].revents & evenements);
            if (errno != EINTR) return false;
            ms = int(std::max<long long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(fin - Horloge::now()).count()));
        }
    }
};

} // namespace

struct ServeurBorne::Etat {
    int arret = -1;  // readable once the server stops (never drained)
    int reveil = -1; // wakes the hall: a connection came back from a worker
    std::function<bool(std::string_view)> admis;
    std::string refus = reponseFixe(403, "Forbidden", "");
    std::string tropLong = reponseFixe(431, "Request Header Fields Too Large", "");

    std::thread hall;
    std::vector<std::thread> travailleurs;
    bool demarre = false, arrete = false;

    // Shared by the hall and the workers.
    std::mutex verrou;
    std::condition_variable pret; // a request is ready, a worker is free, or the server stops
    bool fin = false;
    std::deque<Lien> prets;    // whole heads, admitted, waiting for a worker
    std::vector<Lien> retours; // kept alive after a response, back to the hall
    std::map<std::string, int> ouvertes, occupes;
    int total = 0;

    // Closes a connection and forgets it in the counts.
    void fermer(Lien &c) {
        if (!c) return;
        close(c->fd);
        std::lock_guard<std::mutex> g(verrou);
        if (--ouvertes[c->cle] == 0) ouvertes.erase(c->cle);
        --total;
        c.reset();
    }
};

ServeurBorne::ServeurBorne(const BornesServeur &limites)
    : limites_(limites), etat_(std::make_unique<Etat>()) {
    // What the responses announce of keeping a connection alive.
    set_keep_alive_timeout(std::max(1, limites.delaiRequeteMs / 1000));
    set_keep_alive_max_count(size_t(std::max(1, limites.requetesParConnexion)));
    etat_->arret = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    etat_->reveil = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ServeurBorne::~ServeurBorne() {
    arreter();
    for (int fd : {etat_->arret, etat_->reveil})
        if (fd >= 0) close(fd);
}

void ServeurBorne::filtrer(std::function<bool(std::string_view)> admis, std::string corps) {
    etat_->admis = std::move(admis);
    etat_->refus = reponseFixe(403, "Forbidden", corps);
}

Erreur ServeurBorne::ecouter(const std::string &hote, int port, int &lie) {
    if (etat_->arret < 0 || etat_->reveil < 0)
        return echec(langue::formater(_("%s: %s"), "eventfd", strerror(errno)));
    lie = port == 0 ? bind_to_any_port(hote) : (bind_to_port(hote, port) ? port : -1);
    if (lie <= 0) return echec(langue::formater(_("cannot listen on %s:%d"), hote.c_str(), port));
    // A deep backlog, emptied at once by the hall: a burst of connections waits in the kernel's
    // queue rather than being dropped.
    ::listen(svr_sock_, SOMAXCONN);
    fcntl(svr_sock_, F_SETFL, fcntl(svr_sock_, F_GETFL) | O_NONBLOCK);
    return {};
}

void ServeurBorne::demarrer() {
    Etat &e = *etat_;
    if (e.demarre || svr_sock_ == INVALID_SOCKET) return;
    e.demarre = true;
    sigset_t signaux, avant;
    sigemptyset(&signaux);
    for (int n : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signaux, n);
    pthread_sigmask(SIG_BLOCK, &signaux, &avant);
    e.hall = std::thread([this] { hall(); });
    for (int i = 0; i < limites_.travailleurs; ++i)
        e.travailleurs.emplace_back([this] { travailleur(); });
    pthread_sigmask(SIG_SETMASK, &avant, nullptr);
}

void ServeurBorne::arreter() {
    Etat &e = *etat_;
    if (e.arrete) return;
    e.arrete = true;
    {
        // No request is taken any more, and those under way have their responses written before
        // anything is closed, a bounded time: a page's last request (the one that asked the
        // server to stop, say) gets its answer.
        std::unique_lock<std::mutex> v(e.verrou);
        e.fin = true;
        e.pret.notify_all();
        e.pret.wait_for(v, std::chrono::milliseconds(limites_.delaiEcritureMs),
                        [&] { return e.occupes.empty(); });
    }
    const uint64_t un = 1;
    if (e.arret >= 0) {
        [[maybe_unused]] const ssize_t n = write(e.arret, &un, sizeof un);
    }
    if (e.hall.joinable()) e.hall.join();
    // A streaming response ends once the listening socket is gone (cpp-httplib's sign of a
    // server that stops).
    const socket_t ecoute = svr_sock_.exchange(INVALID_SOCKET);
    if (ecoute != INVALID_SOCKET) close(ecoute);
    e.pret.notify_all();
    for (std::thread &t : e.travailleurs) t.join();
    e.travailleurs.clear();
    for (Lien &c : e.prets) e.fermer(c);
    for (Lien &c : e.retours) e.fermer(c);
    e.prets.clear();
    e.retours.clear();
}

void ServeurBorne::hall() {
    Etat &e = *etat_;
    const auto delai = std::chrono::milliseconds(limites_.delaiRequeteMs);
    std::list<Lien> attente;       // oldest first
    Horloge::time_point reprise{}; // out of descriptors: accept again from then on

    // A whole head goes to the workers, or gets its refusal here.
    const auto trier = [&](Lien &c) {
        if (finDeTete(*c) == std::string::npos) {
            if (c->tampon.size() - c->lu <= limites_.tailleEntete) return false;
            [[maybe_unused]] const ssize_t n =
                send(c->fd, e.tropLong.data(), e.tropLong.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            e.fermer(c);
            return true;
        }
        if (e.admis && !e.admis(cibleDe(*c))) {
            [[maybe_unused]] const ssize_t n =
                send(c->fd, e.refus.data(), e.refus.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            // Closing with unread bytes would reset the connection before the visitor reads
            // the refusal: say the end first, and drop what is there.
            shutdown(c->fd, SHUT_WR);
            char poubelle[4096];
            while (recv(c->fd, poubelle, sizeof poubelle, MSG_DONTWAIT) > 0) {}
            e.fermer(c);
            return true;
        }
        {
            std::lock_guard<std::mutex> g(e.verrou);
            e.prets.push_back(std::move(c));
        }
        e.pret.notify_all();
        return true;
    };
    // Makes room for one more connection from cle; whether there is room.
    const auto placer = [&](const std::string &cle) {
        int deCle, total;
        {
            std::lock_guard<std::mutex> g(e.verrou);
            const auto o = e.ouvertes.find(cle);
            deCle = o == e.ouvertes.end() ? 0 : o->second;
            total = e.total;
        }
        if (deCle < limites_.connexionsParAdresse && total < limites_.connexions) return true;
        const bool parCle = deCle >= limites_.connexionsParAdresse;
        for (auto i = attente.begin(); i != attente.end(); ++i)
            if (!parCle || (*i)->cle == cle) {
                e.fermer(*i);
                attente.erase(i);
                return true;
            }
        return false;
    };
    const auto accepter = [&] {
        for (;;) {
            sockaddr_storage a{};
            socklen_t l = sizeof a;
            const int fd = accept4(svr_sock_, reinterpret_cast<sockaddr *>(&a), &l,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno == EMFILE || errno == ENFILE)
                    reprise = Horloge::now() + std::chrono::milliseconds(100);
                return;
            }
            const std::string cle = cleDe(a);
            if (!placer(cle)) {
                close(fd);
                continue;
            }
            {
                std::lock_guard<std::mutex> g(e.verrou);
                ++e.ouvertes[cle];
                ++e.total;
            }
            auto c = std::make_unique<Connexion>();
            c->fd = fd;
            c->cle = cle;
            c->ip = texteAdresse(a);
            c->port = portDe(a);
            c->limite = Horloge::now() + delai;
            attente.push_back(std::move(c));
        }
    };
    // Reads what is there; false when the connection is over (or gone on its way).
    const auto lire = [&](Lien &c) {
        char morceau[4096];
        for (;;) {
            const ssize_t n = recv(c->fd, morceau, sizeof morceau, 0);
            if (n > 0) {
                c->tampon.append(morceau, size_t(n));
                if (c->tampon.size() - c->lu > limites_.tailleEntete) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            e.fermer(c);
            return false;
        }
        return !trier(c);
    };

    std::vector<pollfd> f;
    for (;;) {
        std::vector<Lien> revenus;
        {
            std::lock_guard<std::mutex> g(e.verrou);
            revenus.swap(e.retours);
        }
        uint64_t n;
        [[maybe_unused]] const ssize_t vide = read(e.reveil, &n, sizeof n);
        for (Lien &c : revenus) {
            c->limite = Horloge::now() + delai;
            if (!trier(c)) attente.push_back(std::move(c)); // a head already whole goes on
        }

        const auto maintenant = Horloge::now();
        auto prochain = maintenant + std::chrono::hours(1);
        for (const Lien &c : attente) prochain = std::min(prochain, c->limite);
        const bool accepte = maintenant >= reprise;
        if (!accepte) prochain = std::min(prochain, reprise);
        f.assign({{e.arret, POLLIN, 0},
                  {e.reveil, POLLIN, 0},
                  {accepte ? svr_sock_.load() : -1, POLLIN, 0}});
        for (const Lien &c : attente) f.push_back({c->fd, POLLIN, 0});
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(prochain - maintenant).count();
        if (poll(f.data(), f.size(), int(std::max<long long>(ms, 0))) < 0 && errno != EINTR) break;
        if (f[0].revents) break;

        size_t k = 3;
        for (auto i = attente.begin(); i != attente.end(); ++k) {
            if (f[k].revents && !lire(*i)) {
                i = attente.erase(i);
                continue;
            }
            if ((*i)->limite <= Horloge::now()) {
                e.fermer(*i); // idle, or too slow to send its request
                i = attente.erase(i);
                continue;
            }
            ++i;
        }
        if (f[2].revents) accepter();
    }
    for (Lien &c : attente) e.fermer(c);
}

void ServeurBorne::travailleur() {
    Etat &e = *etat_;
    const auto libre = [&](const std::string &cle) {
        const auto o = e.occupes.find(cle);
        return o == e.occupes.end() || o->second < limites_.travailleursParAdresse;
    };
    std::unique_lock<std::mutex> v(e.verrou);
    for (;;) {
        auto suivant = e.prets.end();
        e.pret.wait(v, [&] {
            if (e.fin) return true;
            for (suivant = e.prets.begin(); suivant != e.prets.end(); ++suivant)
                if (libre((*suivant)->cle)) return true;
            return false;
        });
        if (e.fin) return;
        Lien c = std::move(*suivant);
        e.prets.erase(suivant);
        const std::string cle = c->cle;
        ++e.occupes[cle];
        v.unlock();

        const bool dernier = ++c->requetes >= limites_.requetesParConnexion;
        FluxBorne flux(*c, e.arret,
                       Horloge::now() + std::chrono::milliseconds(limites_.delaiRequeteMs),
                       limites_.delaiEcritureMs);
        bool fermee = false;
        const bool garder = process_request(flux, dernier, fermee, nullptr) && !fermee && !dernier;
        if (!garder) e.fermer(c);

        v.lock();
        if (--e.occupes[cle] == 0) e.occupes.erase(cle);
        if (garder) {
            e.retours.push_back(std::move(c));
            const uint64_t un = 1;
            [[maybe_unused]] const ssize_t n = write(e.reveil, &un, sizeof un);
        }
        e.pret.notify_all(); // this address may have a request waiting for a worker
    }
}

std::list<Flux>::iterator admettreFlux(std::list<Flux> &flux, const std::string &adresse,
                                       int parAdresse, int total) {
    int deLAdresse = 0, actifs = 0;
    for (const Flux &f : flux)
        if (!f.fini) {
            ++actifs;
            deLAdresse += f.adresse == adresse;
        }
    for (Flux &f : flux)
        if (!f.fini && (deLAdresse >= parAdresse ? f.adresse == adresse : actifs >= total)) {
            f.fini = true;
            break;
        }
    return flux.insert(flux.end(), Flux{adresse});
}

} // namespace arbitre

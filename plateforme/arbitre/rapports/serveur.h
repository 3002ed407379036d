// The pages' HTTP server (the browser seat's, and the arena's), bounded against hostile visitors:
// cpp-httplib parses and routes the requests; this server decides who gets a thread, and for how
// long.
//
// One thread, the hall, accepts the connections and holds every one that has no whole request
// head yet. Waiting there costs a descriptor and no thread, so an idle visitor, or one that sends
// its request a byte at a time, takes no worker: it is cut when its deadline passes. Once a head
// is whole, the hall reads its request line: a target that the filter refuses (no token, say) gets
// a fixed 403 from the hall itself and the connection is closed, before any worker, route or body.
// An admitted request goes to a fixed pool of workers; after its response, a connection kept alive
// goes back to the hall to wait for the next request, again without a thread.
//
// The limits (BornesServeur):
//   connexions, connexionsParAdresse   open connections in all, and from one address (IPv6
//       addresses count by their /64 prefix). Past either, the oldest connection still waiting for
//       its head (from that address, else any) is closed to make room; when there is none, the
//       new connection is closed at once.
//   travailleurs, travailleursParAdresse   requests served at once, in all and for one address.
//       The others wait in turn, in arrival order: one address never holds every worker.
//   delaiRequeteMs   a request's head must be whole within it, counted from the connection's
//       arrival or from its previous response; its body must then be read within it again.
//   delaiEcritureMs  each write waits at most this for the visitor to read.
//   requetesParConnexion   requests on one connection before it is closed.
//
// A response that streams (server-sent events) keeps its worker until it ends: whoever serves one
// must bound how many run at once, below travailleursParAdresse and travailleurs.
#pragma once

#include "commun/erreur.h"

#include <httplib.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>

namespace arbitre {

struct BornesServeur {
    int travailleurs = 8;
    int travailleursParAdresse = 4;
    int connexions = 256;
    int connexionsParAdresse = 32;
    int delaiRequeteMs = 5000;
    int delaiEcritureMs = 5000;
    int requetesParConnexion = 100;
    size_t tailleEntete = 16384; // a head longer than this gets 431 and is closed
};

// The event streams a page keeps open, each until it ends or is ended to make room.
struct Flux {
    std::string adresse;
    bool fini = false;
};

// Admits a new stream from adresse, under the caller's lock: past parAdresse streams from that
// address (else past total in all), the oldest of them is ended first.
std::list<Flux>::iterator admettreFlux(std::list<Flux> &flux, const std::string &adresse,
                                       int parAdresse, int total);

class ServeurBorne : private httplib::Server {
  public:
    explicit ServeurBorne(const BornesServeur &limites = {});
    ~ServeurBorne() override;

    // The routes, as cpp-httplib takes them.
    using httplib::Server::Get;
    using httplib::Server::Post;
    using httplib::Server::set_payload_max_length;
    using httplib::Server::set_pre_routing_handler;

    // Which request targets (as sent: the path and its query) get past the hall; the others get
    // 403 with corps (plain text). Without a filter, every target gets past.
    void filtrer(std::function<bool(std::string_view cible)> admis, std::string corps);
    // Binds hote:port (port 0: a free one); lie gets the port bound.
    Erreur ecouter(const std::string &hote, int port, int &lie);
    // Starts the hall and the workers. Their threads leave SIGINT, SIGTERM and SIGHUP to the
    // others.
    void demarrer();
    // Stops serving: no request is taken any more, the responses under way are written (within
    // delaiEcritureMs: a response that streams must end by then, or is cut), then every
    // connection is closed and every thread joined. Harmless twice, or before demarrer.
    void arreter();

    struct Etat; // the hall's and the workers' shared state

  private:
    BornesServeur limites_;
    std::unique_ptr<Etat> etat_;

    void hall();
    void travailleur();
};

} // namespace arbitre

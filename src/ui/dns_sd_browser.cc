// DNS-SD browsing through the Avahi client library: the daemon already
// browses and resolves for every program, so we ask it rather than speak
// multicast DNS ourselves. The client runs on Avahi's own thread (a threaded
// poll); results cross to the GUI thread as queued calls tagged with the
// browse they belong to, so a stopped browse delivers nothing.
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <QMetaObject>
#include <atomic>
#include <string>

#include "ui/service_browser.h"
#include "util/log.h"

namespace orlix::ui {

namespace {

constexpr char kServiceType[] = "_ipp._tcp";

class DnsSdBrowser : public ServiceBrowser {
 public:
  explicit DnsSdBrowser(QObject* parent) : ServiceBrowser(parent) {}
  ~DnsSdBrowser() override { Stop(); }

  void Start() override {
    Stop();
    Clear();
    emit changed();
    poll_ = avahi_threaded_poll_new();
    if (!poll_) {
      emit settled();
      return;
    }
    // The client is made on Avahi's thread: connecting to the daemon takes
    // round trips on the system bus that must not hold up the dialog.
    const AvahiPoll* api = avahi_threaded_poll_get(poll_);
    struct timeval now {};
    api->timeout_new(api, &now, &DnsSdBrowser::OnStart, this);
    avahi_threaded_poll_start(poll_);
  }

  void Stop() override {
    if (poll_) avahi_threaded_poll_stop(poll_);  // waits for Avahi's thread
    ++generation_;
    if (client_) avahi_client_free(client_);  // its browsers and resolvers too
    client_ = nullptr;
    if (poll_) avahi_threaded_poll_free(poll_);  // and the start timeout
    poll_ = nullptr;
  }

 private:
  // Runs `step` on the GUI thread unless the browse it belongs to ended.
  template <typename Step>
  void Post(Step step) {
    const unsigned generation = generation_.load();
    QMetaObject::invokeMethod(
        this,
        [this, generation, step] {
          if (generation == generation_) step();
        },
        Qt::QueuedConnection);
  }

  // On Avahi's thread from here on.
  static void OnStart(AvahiTimeout* timeout, void* user) {
    auto* self = static_cast<DnsSdBrowser*>(user);
    avahi_threaded_poll_get(self->poll_)->timeout_free(timeout);
    int error = 0;
    self->client_ = avahi_client_new(avahi_threaded_poll_get(self->poll_), AvahiClientFlags(0), nullptr, nullptr, &error);
    if (self->client_ && avahi_service_browser_new(self->client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, kServiceType,
                                                   nullptr, AvahiLookupFlags(0), &DnsSdBrowser::OnBrowse, self))
      return;
    // No daemon (or no memory): nothing to find.
    if (self->client_) error = avahi_client_errno(self->client_);
    orlix::LogLine(orlix::LogLevel::kInfo, std::string("printer browsing unavailable: ") + avahi_strerror(error));
    self->Post([self] { emit self->settled(); });
  }

  static void OnBrowse(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                       AvahiLookupResultFlags, void* user) {
    auto* self = static_cast<DnsSdBrowser*>(user);
    switch (event) {
      case AVAHI_BROWSER_NEW:
        // IPv4 addresses: the address field takes letters, digits, "-" and "." only.
        avahi_service_resolver_new(avahi_service_browser_get_client(browser), interface, protocol, name, type,
                                   domain, AVAHI_PROTO_INET, AvahiLookupFlags(0), &DnsSdBrowser::OnResolve, self);
        break;
      case AVAHI_BROWSER_REMOVE: {
        std::string gone = name ? name : "";
        self->Post([self, gone] {
          self->Remove(gone);
          emit self->changed();
        });
        break;
      }
      case AVAHI_BROWSER_ALL_FOR_NOW:
      case AVAHI_BROWSER_FAILURE:
        self->Post([self] { emit self->settled(); });
        break;
      case AVAHI_BROWSER_CACHE_EXHAUSTED:
        break;
    }
  }

  static void OnResolve(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                        const char* name, const char*, const char*, const char* host, const AvahiAddress* address,
                        uint16_t, AvahiStringList* txt, AvahiLookupResultFlags, void* user) {
    auto* self = static_cast<DnsSdBrowser*>(user);
    if (event == AVAHI_RESOLVER_FOUND && name) {
      BrowsedPrinter printer;
      printer.name = name;
      if (address && address->proto == AVAHI_PROTO_INET) {
        char text[AVAHI_ADDRESS_STR_MAX];
        printer.address = avahi_address_snprint(text, sizeof text, address);
      } else if (host) {
        printer.address = host;
      }
      if (AvahiStringList* ty = avahi_string_list_find(txt, "ty")) {
        char* key = nullptr;
        char* value = nullptr;
        if (avahi_string_list_get_pair(ty, &key, &value, nullptr) == 0 && value) printer.model = value;
        avahi_free(key);
        avahi_free(value);
      }
      self->Post([self, printer] {
        self->Add(printer);
        emit self->changed();
      });
    }
    avahi_service_resolver_free(resolver);
  }

  AvahiThreadedPoll* poll_ = nullptr;
  AvahiClient* client_ = nullptr;
  std::atomic<unsigned> generation_{0};  // the browse a result belongs to
};

}  // namespace

std::unique_ptr<ServiceBrowser> CreateDnsSdBrowser(QObject* parent) {
  return std::make_unique<DnsSdBrowser>(parent);
}

}  // namespace orlix::ui

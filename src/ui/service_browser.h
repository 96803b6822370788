// ServiceBrowser: where the printer-address dialog finds print servers on
// the network. Start returns at once; what is found arrives on the GUI
// thread (`changed`, then found() holds the whole list so far) while the
// dialog stays usable; `settled` tells that the source has reported what
// it knows for now (or cannot browse at all). Stop ends the browse and any
// lookup still running; nothing arrives after it.
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

namespace orlix::ui {

// A printer found by browsing: its service name and address.
struct BrowsedPrinter {
  std::string name;
  std::string address;
  std::string model;
};

class ServiceBrowser : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Forgets what an earlier browse found and starts again.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  const std::vector<BrowsedPrinter>& found() const { return found_; }

 signals:
  void changed();
  void settled();

 protected:
  // Adds `printer`, replacing an entry of the same name.
  void Add(const BrowsedPrinter& printer);
  void Remove(const std::string& name);
  void Clear() { found_.clear(); }

 private:
  std::vector<BrowsedPrinter> found_;
};

// IPP print servers announced over DNS-SD ("_ipp._tcp"), each resolved to
// its IPv4 address (its host name when it has none) and the model its
// announcement names. Works through the system's DNS-SD daemon; where none
// runs, it finds nothing and settles at once.
std::unique_ptr<ServiceBrowser> CreateDnsSdBrowser(QObject* parent = nullptr);

}  // namespace orlix::ui

// Scripted conversations.
#include "script_runner.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

#include "server_data_client.h"

namespace orlixjp {
namespace {

QString Report(const ModuleSession& session) {
  ServerDataClient server(session);
  QString out;
  QTextStream s(&out);
  s << "mode: " << (session.TwoWay() ? "two-way" : "plain") << "\n";
  for (const auto& [k, v] : session.settings) s << "setting: " << k << "=" << v << "\n";
  for (const auto& [k, v] : session.watermarks) s << "watermark: " << k << "=" << v << "\n";
  for (const QString& key : session.readOnly) s << "locked: " << key << "\n";
  for (const QString& key : session.veiled) s << "hidden: " << key << "\n";
  s << "driver-version: " << server.DriverVersion() << "\n";
  if (auto trays = server.Trays()) {
    for (const Tray& t : *trays) {
      s << "tray: " << t.text[0] << "|" << t.text[1] << "|" << t.text[2] << "|" << t.text[3] << "|" << t.integer1
        << "|" << t.integer2 << "\n";
    }
  }
  if (auto toners = server.Toners()) {
    for (const Toner& t : *toners) s << "toner: " << t.name << "=" << t.level << "/" << t.scale << "\n";
  }
  if (auto facts = server.ServerFacts()) {
    for (const auto& [k, v] : *facts) s << "fact: " << k << "=" << v << "\n";
  }
  if (auto features = server.ServerFeatures()) {
    for (const auto& [k, v] : *features) s << "feature: " << k << "=" << v << "\n";
  }
  if (auto presets = server.PresetNames()) {
    for (const QString& name : *presets) s << "preset: " << name << "\n";
  }
  return out;
}

// QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed open or
// commit returns false and leaves any earlier report as it was.
bool WriteReport(const QString& path, const QString& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.toUtf8());
  return file.commit();
}

}  // namespace

// The result starts as accepted, so a script without a "result" line accepts; each later "result"
// line overrides it, and text that is not a number gives 0.
bool RunScript(const QString& path, ModuleSession& session) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "orlixjp: the script %s cannot be read\n", qPrintable(path));
    session.result = kJPResultCancelled;
    return false;
  }
  session.result = kJPResultAccepted;
  QTextStream in(&file);
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    // The first word is the instruction and the rest is its argument: "set Copies=2" gives key
    // "Copies" and value "2", and "set K=a=b" keeps "a=b" whole as the value.
    QString word = line.section(' ', 0, 0);
    QString rest = line.section(' ', 1).trimmed();
    if (word == "result") {
      session.result = rest.toInt();
    } else if (word == "set" && rest.contains('=')) {
      session.Set(rest.section('=', 0, 0), rest.section('=', 1));
    } else if (word == "watermark") {
      // Each watermark is named by the count before it, so the first is "0" and the second "1";
      // after clear-watermarks the numbering starts at "0" again.
      session.watermarks.emplace_back(QString::number(session.watermarks.size()), rest);
    } else if (word == "clear-watermarks") {
      session.watermarks.clear();
    } else if (word == "report") {
      if (!WriteReport(rest, Report(session))) std::fprintf(stderr, "orlixjp: cannot write %s\n", qPrintable(rest));
    } else {
      std::fprintf(stderr, "orlixjp: unknown script line '%s'\n", qPrintable(line));
    }
  }
  // Unknown lines and failed reports still end in true; only an unreadable script returns false.
  return true;
}

}  // namespace orlixjp

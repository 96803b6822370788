// The Printer tab of the job-properties window: what the print server
// reported, in words a person reads. Trays with their paper and media type
// and a level bar, toner levels as bars named by their colour, the server's
// facts and features under labels from the string tables, the driver
// version and the server presets. The whole page scrolls, so every row can
// be reached whatever the window's size.
#pragma once

#include <QScrollArea>
#include <QString>

#include "server_data_client.h"

class KAVPPD;
class QComboBox;
class QProgressBar;
class QPushButton;

namespace orlixjp {

// What the page shows, read through the callbacks once.
struct PrinterReport {
  bool twoWay = false;
  std::optional<std::vector<Tray>> trays;
  std::optional<std::vector<Toner>> toners;
  std::optional<Pairs> facts;
  std::optional<Pairs> features;
  QString driverVersion;
  std::optional<QStringList> presetNames;

  static PrinterReport From(const ServerDataClient& server, bool twoWay);
};

// Readable texts of the server's raw names. Unknown names are spelled out
// ("DiskCache" -> "Disk cache", "tray-7" -> "Tray 7", "heavy-stock" ->
// "Heavy stock").
QString FactLabel(const QString& key);
QString FeatureLabel(const QString& key);
QString FeatureValue(const QString& value);  // Yes/No translated, others as given
QString TrayLabel(const QString& name);
QString MediaTypeLabel(const QString& type);
// The colour of a toner from its colorant name ("cyan") or RGB text
// ("#00FFFF"); empty when it names no colour we know.
QString ColourName(const QString& colorant);

class PrinterPage : public QScrollArea {
  Q_OBJECT

 public:
  // `model` (may be null) gives the PPD's names of the trays' paper sizes.
  PrinterPage(const PrinterReport& report, KAVPPD* model, QWidget* parent = nullptr);

  // The server presets and their Apply button; null without presets.
  QComboBox* presetList() const { return presets_; }
  QPushButton* applyButton() const { return apply_; }

 private:
  QWidget* TraysBox(const std::vector<Tray>& trays, KAVPPD* model);
  QWidget* TonerBox(const std::optional<std::vector<Toner>>& toners);
  QWidget* ServerBox(const PrinterReport& report);
  QWidget* FeaturesBox(const Pairs& features);

  QComboBox* presets_ = nullptr;
  QPushButton* apply_ = nullptr;
};

// The level bar of a tray: level of capacity sheets; "unknown" for a
// negative level (the server does not say).
void ShowTrayLevel(QProgressBar* bar, int level, int capacity);
// The level bar of a toner, in percent; "unknown" for a negative level.
void ShowTonerLevel(QProgressBar* bar, int percent);

}  // namespace orlixjp

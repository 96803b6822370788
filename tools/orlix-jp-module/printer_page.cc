// The Printer tab.
#include "printer_page.h"

#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

#include "jobticket/model_lookup.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ui/ui_text.h"

namespace orlixjp {

using orlix::ui::Text;

namespace {

// A raw name as the server sends it, the string-table key for its label, and the English text Text
// falls back to.
struct Named {
  const char* raw;
  const char* key;
  const char* english;
};

// A raw name spelled out: words split at '-', '_' and at a capital after a
// small letter, the first word capitalised, the others in small letters
// unless they are all capitals ("PCLSupport" keeps "PCL").
QString SpelledOut(const QString& raw) {
  QString spaced = raw;
  // Splits where a small letter or digit meets a capital: "DiskTotal" becomes "Disk Total".
  spaced.replace(QRegularExpression(QStringLiteral("([a-z0-9])([A-Z])")), QStringLiteral("\\1 \\2"));
  // Splits a run of capitals before its last capital when that capital starts a word: "PCLSupport"
  // becomes "PCL Support".
  spaced.replace(QRegularExpression(QStringLiteral("([A-Z])([A-Z][a-z])")), QStringLiteral("\\1 \\2"));
  spaced.replace(QRegularExpression(QStringLiteral("[-_]+")), QStringLiteral(" "));
  QStringList words = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (int i = 0; i < words.size(); ++i) {
    // All-capital words keep their capitals and the rest go to small letters, so "PCL Support"
    // ends as "PCL support". Words are never empty thanks to SkipEmptyParts, so indexing [0] is in
    // range, and an empty raw name gives an empty string.
    if (words[i] != words[i].toUpper()) words[i] = words[i].toLower();
    if (i == 0) words[i][0] = words[i][0].toUpper();
  }
  return words.join(QLatin1Char(' '));
}

QString Lookup(const Named* table, std::size_t size, const QString& raw, bool ignoreCase) {
  // The first row whose raw name matches wins. No match gives an empty string, which every caller
  // reads as "no label" and falls back.
  for (std::size_t i = 0; i < size; ++i) {
    if (QString::compare(raw, QLatin1String(table[i].raw), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
      return Text(table[i].key, table[i].english);
  }
  return {};
}

template <std::size_t N>
QString Lookup(const Named (&table)[N], const QString& raw, bool ignoreCase = false) {
  return Lookup(table, N, raw, ignoreCase);
}

// Labels for server facts. A key not listed here is spelled out instead.
constexpr Named kFacts[] = {
    {"ServerName", "JP_FACT_SERVER_NAME", "Server name"},
    {"ServerVersion", "JP_FACT_SERVER_VERSION", "Server version"},
    {"DiskAvailable", "JP_FACT_DISK_AVAILABLE", "Free disk space"},
    {"DiskTotal", "JP_FACT_DISK_TOTAL", "Disk size"},
    {"MemAvailable", "JP_FACT_MEM_AVAILABLE", "Free memory"},
    {"MemSize", "JP_FACT_MEM_SIZE", "Memory size"},
    {"ProductFamily", "JP_FACT_PRODUCT_FAMILY", "Product family"},
    {"ServerOS", "JP_FACT_SERVER_OS", "Operating system"},
    {"PCLSupport", "JP_FACT_PCL", "PCL support"},
    {"PSSupport", "JP_FACT_PS", "PostScript support"},
    {"Chromata", "JP_FACT_COLOR_SETTINGS", "Color settings"},
};

constexpr Named kFeatures[] = {
    {"Duplex", "JP_FEATURE_DUPLEX", "Two-sided printing"},
    {"Color", "JP_FEATURE_COLOR", "Color printing"},
    {"Staple", "JP_FEATURE_STAPLE", "Stapling"},
    {"Punch", "JP_FEATURE_PUNCH", "Hole punching"},
    {"PDF", "JP_FEATURE_PDF", "PDF printing"},
    {"JobPresets", "JP_FEATURE_PRESETS", "Server presets"},
    {"MaxCopies", "JP_FEATURE_MAX_COPIES", "Most copies per job"},
};

// Matched ignoring case by FeatureValue, so "yes" and "TRUE" both read as Yes.
constexpr Named kYesNo[] = {
    {"Yes", "JP_YES", "Yes"}, {"True", "JP_YES", "Yes"}, {"No", "JP_NO", "No"}, {"False", "JP_NO", "No"}};

// Both spellings of grey map to the same string-table key.
constexpr Named kColours[] = {
    {"black", "JP_COLOR_BLACK", "Black"},       {"cyan", "JP_COLOR_CYAN", "Cyan"},
    {"magenta", "JP_COLOR_MAGENTA", "Magenta"}, {"yellow", "JP_COLOR_YELLOW", "Yellow"},
    {"red", "JP_COLOR_RED", "Red"},             {"green", "JP_COLOR_GREEN", "Green"},
    {"blue", "JP_COLOR_BLUE", "Blue"},          {"gray", "JP_COLOR_GRAY", "Gray"},
    {"grey", "JP_COLOR_GRAY", "Gray"},
};

// Colours servers give as RGB text (marker-colors), by name.
constexpr std::pair<const char*, const char*> kRgb[] = {
    {"#000000", "black"}, {"#00FFFF", "cyan"},  {"#FF00FF", "magenta"}, {"#FFFF00", "yellow"},
    {"#FF0000", "red"},   {"#00FF00", "green"}, {"#0000FF", "blue"},    {"#808080", "gray"},
};

constexpr Named kTrays[] = {
    {"manual", "JP_TRAY_MANUAL", "Manual feed"},
    {"by-pass-tray", "JP_TRAY_BYPASS", "Bypass tray"},
    {"large-capacity", "JP_TRAY_LARGE_CAPACITY", "Large-capacity tray"},
};

constexpr Named kMediaTypes[] = {
    {"stationery", "JP_MEDIA_STATIONERY", "Plain paper"},
    {"cardstock", "JP_MEDIA_CARDSTOCK", "Card stock"},
    {"transparency", "JP_MEDIA_TRANSPARENCY", "Transparency"},
    {"labels", "JP_MEDIA_LABELS", "Labels"},
    {"envelope", "JP_MEDIA_ENVELOPE", "Envelope"},
    {"photographic", "JP_MEDIA_PHOTO", "Photo paper"},
};

// The colour a toner bar is drawn in.
QColor BarColour(const QString& colour) {
  // Drawing colours by colour word. An unknown word gives an invalid QColor, and the bar then
  // keeps the style's own colour.
  static const std::pair<const char*, QColor> kDrawn[] = {
      {"black", QColor(40, 40, 40)},  {"cyan", QColor(0, 170, 228)},  {"magenta", QColor(214, 0, 120)},
      {"yellow", QColor(240, 200, 0)}, {"red", QColor(210, 30, 30)},   {"green", QColor(30, 160, 60)},
      {"blue", QColor(30, 60, 200)},   {"gray", QColor(128, 128, 128)}, {"grey", QColor(128, 128, 128)},
  };
  for (const auto& [name, colour2] : kDrawn)
    if (colour.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return colour2;
  return {};
}

QString ColorantWord(const QString& colorant) {
  // An RGB text from the table becomes its colour word, ignoring case, so "#00ffff" gives "cyan".
  // Anything else, a colour word included, passes through unchanged.
  for (const auto& [rgb, name] : kRgb)
    if (colorant.compare(QLatin1String(rgb), Qt::CaseInsensitive) == 0) return QLatin1String(name);
  return colorant;
}

// A text from the server: shown as it is (no markup, no keyboard marker).
QLabel* Cell(const QString& text, const QString& name = {}) {
  auto* label = new QLabel(text);
  // Plain text, so a server string that looks like markup is shown literally.
  label->setTextFormat(Qt::PlainText);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

// A label before its value ("Server name:"; French puts a space before the colon).
QLabel* FieldLabel(const QString& text) {
  // The colon comes from a translatable format, so each language places it as it needs.
  auto* label = new QLabel(Text("JP_FIELD_LABEL", "%1:").arg(text));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* Header(const QString& text) {
  auto* label = new QLabel(text);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

// The PPD's name of a paper size keyword ("Letter" -> "US Letter").
QString PaperLabel(const QString& paper, KAVPPD* model) {
  // The keyword itself comes back when there is no model, no paper, no *PageSize popup, or no item
  // with that keyword.
  if (model == nullptr || paper.isEmpty()) return paper;
  PPDXPopupControl* sizes = orlix::FindModelPopup(model, "*PageSize");
  if (sizes == nullptr) return paper;
  const std::string wanted = paper.toStdString();
  for (const auto& item : sizes->Items())
    if (item->keyword() == wanted) return QString::fromStdString(item->title());
  return paper;
}

}  // namespace

PrinterReport PrinterReport::From(const ServerDataClient& server, bool twoWay) {
  // A snapshot of the server's answers at this moment. The optional parts stay empty when the
  // server gave none.
  PrinterReport report;
  report.twoWay = twoWay;
  report.trays = server.Trays();
  report.toners = server.Toners();
  report.facts = server.ServerFacts();
  report.features = server.ServerFeatures();
  report.driverVersion = server.DriverVersion();
  report.presetNames = server.PresetNames();
  return report;
}

QString FactLabel(const QString& key) {
  QString label = Lookup(kFacts, key);
  // Unlisted keys are spelled out, so "ServerUptime" reads "Server uptime".
  return label.isEmpty() ? SpelledOut(key) : label;
}

QString FeatureLabel(const QString& key) {
  QString label = Lookup(kFeatures, key);
  return label.isEmpty() ? SpelledOut(key) : label;
}

QString FeatureValue(const QString& value) {
  // Case is ignored. An unknown value such as "3 bins" is shown as it came.
  QString label = Lookup(kYesNo, value, true);
  return label.isEmpty() ? value : label;
}

QString TrayLabel(const QString& name) {
  static const QRegularExpression numbered(QStringLiteral("^tray-(\\d+)$"));
  QRegularExpressionMatch match = numbered.match(name);
  // Numbered trays are formatted: "tray-2" gives "Tray 2".
  if (match.hasMatch()) return Text("JP_TRAY_N", "Tray %1").arg(match.captured(1));
  QString label = Lookup(kTrays, name);
  if (!label.isEmpty()) return label;
  // A name that reads already ("Tray 1", "Bypass") stays as the server gave it.
  return name.contains(QLatin1Char('-')) || name.contains(QLatin1Char('_')) ? SpelledOut(name) : name;
}

QString MediaTypeLabel(const QString& type) {
  // Matched ignoring case, so "Stationery" also gives "Plain paper".
  QString label = Lookup(kMediaTypes, type, true);
  if (!label.isEmpty()) return label;
  // Unknown all-small names are spelled out ("heavy-gloss" gives "Heavy gloss"). Names with
  // capitals are kept as the server wrote them.
  return type == type.toLower() ? SpelledOut(type) : type;
}

// An RGB text is first turned into a colour word: "#FF00FF" gives "magenta" and then "Magenta". An
// unknown colour gives an empty string.
QString ColourName(const QString& colorant) { return Lookup(kColours, ColorantWord(colorant), true); }

void ShowTrayLevel(QProgressBar* bar, int level, int capacity) {
  bar->setTextVisible(true);
  // A negative level is unknown. A range of 0 to 1 with value 0 draws an empty bar under the word.
  if (level < 0) {
    bar->setRange(0, 1);
    bar->setValue(0);
    bar->setFormat(Text("JP_UNKNOWN", "unknown"));
  } else if (capacity > 0) {
    bar->setRange(0, capacity);
    // The bar is capped at the capacity, while the text keeps the real count: 600 sheets in a
    // 500-sheet tray fills the bar and reads "600 of 500 sheets".
    bar->setValue(std::min(level, capacity));
    bar->setFormat(Text("JP_SHEETS_OF", "%1 of %2 sheets").arg(level).arg(capacity));
  } else {
    // The level without a capacity: a count, no share to draw.
    bar->setRange(0, 1);
    bar->setValue(0);
    bar->setFormat(Text("JP_SHEETS", "%1 sheets").arg(level));
  }
}

void ShowTonerLevel(QProgressBar* bar, int percent) {
  bar->setTextVisible(true);
  bar->setRange(0, 100);
  if (percent < 0) {
    bar->setValue(0);
    bar->setFormat(Text("JP_UNKNOWN", "unknown"));
  } else {
    // Values above 100 are capped in both the bar and the text, so 120 shows "100%".
    bar->setValue(std::min(percent, 100));
    bar->setFormat(QStringLiteral("%1%").arg(std::min(percent, 100)));
  }
}

PrinterPage::PrinterPage(const PrinterReport& report, KAVPPD* model, QWidget* parent) : QScrollArea(parent) {
  setObjectName("printerPage");
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  content->setObjectName("printerPageContent");
  auto* layout = new QVBoxLayout(content);
  if (!report.twoWay) {
    auto* off = new QLabel(Text("JP_TWO_WAY_OFF", "Two-way communication is off: the printer's state is not known."));
    off->setWordWrap(true);
    layout->addWidget(off);
  }
  // A tray list the server did not give is shown like an empty one, as "unknown".
  layout->addWidget(TraysBox(report.trays.value_or(std::vector<Tray>{}), model));
  layout->addWidget(TonerBox(report.toners));
  // The server's facts and its features side by side: both are short.
  auto* server = new QHBoxLayout;
  server->addWidget(ServerBox(report), 1, Qt::AlignTop);
  // The features box is left out when the server sent no features or an empty list. The server box
  // always appears.
  if (report.features && !report.features->empty()) server->addWidget(FeaturesBox(*report.features), 1, Qt::AlignTop);
  layout->addLayout(server);

  if (report.presetNames && !report.presetNames->isEmpty()) {
    auto* presetBox = new QGroupBox(Text("JP_SERVER_PRESETS", "Server Presets"));
    // presets_ and apply_ are made only here and stay null otherwise. The window checks both
    // before using them.
    presets_ = new QComboBox;
    presets_->setObjectName("serverPresets");
    presets_->addItems(*report.presetNames);
    apply_ = new QPushButton(Text("JP_APPLY", "Appl&y"));
    apply_->setObjectName("applyPreset");
    auto* row = new QHBoxLayout(presetBox);
    row->addWidget(presets_, 1);
    row->addWidget(apply_);
    layout->addWidget(presetBox);
  }
  layout->addStretch(1);
  // The content widget is set last, after its layout is filled. With widgetResizable it stretches
  // to the page's width.
  setWidget(content);
}

QWidget* PrinterPage::TraysBox(const std::vector<Tray>& trays, KAVPPD* model) {
  // Tray record: name, paper, media type, source, status, tray type, PWG
  // size, colour; level and capacity (negative: not known).
  auto* box = new QGroupBox(Text("JP_TRAYS", "Trays"));
  box->setObjectName("trays");
  auto* grid = new QGridLayout(box);
  grid->addWidget(Header(Text("JP_TRAY", "Tray")), 0, 0);
  grid->addWidget(Header(Text("JP_PAPER", "Paper")), 0, 1);
  grid->addWidget(Header(Text("JP_TYPE", "Type")), 0, 2);
  grid->addWidget(Header(Text("JP_LEVEL", "Level")), 0, 3);
  // Grid row 0 holds the headers. Object names count trays from 0, so grid row 1 is named
  // "tray0Name".
  int row = 1;
  for (const Tray& t : trays) {
    const QString n = QString::number(row - 1);
    grid->addWidget(Cell(TrayLabel(t.text[0]), "tray" + n + "Name"), row, 0);
    grid->addWidget(Cell(PaperLabel(t.text[1], model), "tray" + n + "Paper"), row, 1);
    grid->addWidget(Cell(MediaTypeLabel(t.text[2]), "tray" + n + "Type"), row, 2);
    auto* bar = new QProgressBar;
    bar->setObjectName("tray" + n + "Level");
    bar->setMinimumWidth(180);
    // integer1 is the level and integer2 the capacity. A negative value means not known.
    ShowTrayLevel(bar, t.integer1, t.integer2);
    grid->addWidget(bar, row, 3);
    ++row;
  }
  // With no trays, a single "unknown" spans all four columns of the first row below the headers.
  if (trays.empty()) grid->addWidget(new QLabel(Text("JP_UNKNOWN", "unknown")), 1, 0, 1, 4);
  grid->setColumnStretch(3, 1);
  return box;
}

QWidget* PrinterPage::TonerBox(const std::optional<std::vector<Toner>>& toners) {
  auto* box = new QGroupBox(Text("JP_TONER", "Toner"));
  box->setObjectName("toner");
  auto* form = new QFormLayout(box);
  int i = 0;
  for (const Toner& t : toners.value_or(std::vector<Toner>{})) {
    const QString colour = ColourName(t.text);
    // Falls back to the toner's own name when its colour is unknown. The tooltip always shows that
    // name.
    QLabel* label = Cell(colour.isEmpty() ? t.name : colour, "toner" + QString::number(i) + "Name");
    label->setToolTip(t.name);
    auto* bar = new QProgressBar;
    bar->setObjectName("toner" + QString::number(i) + "Level");
    ShowTonerLevel(bar, t.level);
    // ColorantWord comes first, so a colour sent as RGB text still gets its drawn colour.
    if (QColor drawn = BarColour(ColorantWord(t.text)); drawn.isValid()) {
      QPalette palette = bar->palette();
      palette.setColor(QPalette::Highlight, drawn);
      // The percentage stays readable on light colours (yellow).
      const double luminance = 0.299 * drawn.red() + 0.587 * drawn.green() + 0.114 * drawn.blue();
      palette.setColor(QPalette::HighlightedText, luminance > 140 ? Qt::black : Qt::white);
      bar->setPalette(palette);
    }
    form->addRow(label, bar);
    ++i;
  }
  // No rows means the server gave no toner list or an empty one.
  if (form->rowCount() == 0) form->addRow(new QLabel(Text("JP_NO_TONER", "No toner levels reported.")));
  return box;
}

QWidget* PrinterPage::ServerBox(const PrinterReport& report) {
  auto* box = new QGroupBox(Text("JP_PRINT_SERVER", "Print Server"));
  box->setObjectName("printServer");
  auto* form = new QFormLayout(box);
  int i = 0;
  // Facts keep the server's order. A missing list adds no rows.
  for (const auto& [key, value] : report.facts.value_or(Pairs{})) {
    auto* shown = Cell(value, "fact" + QString::number(i++));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setWordWrap(true);
    form->addRow(FieldLabel(FactLabel(key)), shown);
  }
  if (!report.driverVersion.isEmpty()) {
    auto* version = Cell(report.driverVersion, "driverVersion");
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(FieldLabel(Text("JP_DRIVER_VERSION", "Driver version")), version);
  }
  // Shown only when there are no facts and no driver version either.
  if (form->rowCount() == 0) form->addRow(new QLabel(Text("JP_UNKNOWN", "unknown")));
  return box;
}

QWidget* PrinterPage::FeaturesBox(const Pairs& features) {
  auto* box = new QGroupBox(Text("JP_FEATURES", "Features"));
  box->setObjectName("features");
  auto* form = new QFormLayout(box);
  int i = 0;
  for (const auto& [key, value] : features)
    form->addRow(FieldLabel(FeatureLabel(key)), Cell(FeatureValue(value), "feature" + QString::number(i++)));
  return box;
}

}  // namespace orlixjp

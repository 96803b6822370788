// The watermark editor and its page preview.
#include "watermark_editor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "jobticket/watermark_encoding.h"
#include "ui/ui_text.h"

namespace orlixjp {

using orlix::WatermarkForm;
using orlix::ui::Text;

// One watermark in the editor. `stored` keeps the handed-in text so that an unchanged entry goes
// back byte for byte through Forms(). `form` is the parsed copy that the controls read and write.
// `edited` is set by every path that changes `form`, and it decides which of the two Forms()
// returns.
struct WatermarkEditor::Entry {
  std::string stored;  // the text form as handed in ("" for a new one)
  WatermarkForm form;
  bool edited = false;
};

namespace {

// These numbers are the item indexes of `ink_` and the page indexes of `inks_`, which are added in
// this same order. Both the combo's current index and the stacked widget's page rely on them
// matching.
enum Ink { kColourInk = 0, kGreyInk = 1, kClearInk = 2 };

// The printer's resident fonts every PostScript printer has.
const char* const kStandardFonts[] = {
    "AvantGarde-Book", "AvantGarde-BookOblique", "AvantGarde-Demi", "AvantGarde-DemiOblique", "Bookman-Demi",
    "Bookman-DemiItalic", "Bookman-Light", "Bookman-LightItalic", "Courier", "Courier-Bold", "Courier-BoldOblique",
    "Courier-Oblique", "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Narrow",
    "Helvetica-Narrow-Bold", "Helvetica-Narrow-BoldOblique", "Helvetica-Narrow-Oblique", "Helvetica-Oblique",
    "NewCenturySchlbk-Bold", "NewCenturySchlbk-BoldItalic", "NewCenturySchlbk-Italic", "NewCenturySchlbk-Roman",
    "Palatino-Bold", "Palatino-BoldItalic", "Palatino-Italic", "Palatino-Roman", "Symbol", "Times-Bold",
    "Times-BoldItalic", "Times-Italic", "Times-Roman", "ZapfChancery-MediumItalic", "ZapfDingbats"};

// Used to pull values from a parsed form into a control's range, or into 0..255 for colours,
// before they are shown or painted.
int Clamp(int value, int low, int high) { return std::clamp(value, low, high); }

// The screen font closest to a PostScript font name.
QFont ScreenFont(const std::string& postscriptName) {
  // The family comes from the first matching prefix in the table below, and the weight and slant
  // come from words anywhere in the name.
  const QString name = QString::fromStdString(postscriptName);
  QFont font;
  struct Family {
    const char* prefix;
    const char* family;
    QFont::StyleHint hint;
  };
  // The first prefix that matches wins. So "Helvetica-Narrow-Bold" takes the Helvetica row.
  static const Family kFamilies[] = {
      {"Helvetica", "Helvetica", QFont::SansSerif},   {"AvantGarde", "URW Gothic", QFont::SansSerif},
      {"Times", "Times", QFont::Serif},               {"Palatino", "Palatino", QFont::Serif},
      {"Bookman", "Bookman", QFont::Serif},           {"NewCentury", "Century Schoolbook", QFont::Serif},
      {"Courier", "Courier", QFont::TypeWriter},      {"ZapfChancery", "Z003", QFont::Cursive},
  };
  // Names that no prefix matches, such as "Symbol" or "ZapfDingbats", keep the default family with
  // a sans-serif hint.
  font.setStyleHint(QFont::SansSerif);
  for (const Family& f : kFamilies) {
    if (name.startsWith(f.prefix)) {
      font.setFamily(f.family);
      font.setStyleHint(f.hint);
      break;
    }
  }
  // "Bookman-Demi" comes out bold, and "Times-BoldItalic" comes out bold and italic. The -W6 and
  // -W7 suffixes also count as bold.
  font.setBold(name.contains("Bold") || name.contains("Demi") || name.contains("-W6") || name.contains("-W7"));
  font.setItalic(name.contains("Italic") || name.contains("Oblique"));
  return font;
}

// Removes what a watermark text cannot hold (line breaks, control
// characters) and cuts it to `room` bytes of UTF-8.
QString UsableText(const QString& text, std::size_t room) {
  QString clean;
  for (QChar c : text) {
    // Line breaks are in the Other_Control category, so this one test drops them along with the
    // other control characters.
    if (c.category() != QChar::Other_Control) clean += c;
  }
  // The cut comes after cleaning, so `room` is measured on the UTF-8 bytes of what remains.
  return QString::fromStdString(orlix::CutUtf8Text(clean.toStdString(), room));
}

// Characters typed or pasted that the font cannot print: refused.
QString TextRefusedMessage(const QString& missing) {
  // %1 is the list of characters named by Unprintable().
  return Text("JP_WM_TEXT_REFUSED",
              "The watermark font has no place for %1: the printer would leave it out, so the text was not changed.")
      .arg(missing);
}

// A stored watermark (or one whose font was changed) with such characters.
QString TextUnprintableMessage(const QString& missing) {
  return Text("JP_WM_TEXT_UNPRINTABLE",
              "This watermark cannot be printed as written: its font has no place for %1. Change the text or the font.")
      .arg(missing);
}

// Takes only text that fits the form's room, holds no control characters
// and has only characters the watermark's font can print; composed
// characters are put together first (e + U+0301 becomes é). A refusal for
// the font's sake is reported, so the user learns why the keys did nothing.
class TextValidator : public QValidator {
 public:
  // The callbacks are evaluated on every validate. So the room and the font follow whichever entry
  // is current at the moment of typing, not the one current when the validator was made.
  TextValidator(std::function<std::size_t()> room, std::function<QString(const std::string&)> unprintable,
                std::function<void(const QString&)> refused, QObject* parent)
      : QValidator(parent), room_(std::move(room)), unprintable_(std::move(unprintable)), refused_(std::move(refused)) {}
  State validate(QString& input, int& position) const override {
    // Composing first means the byte room and the font check see the text as it will be stored.
    // The cursor moves back by the number of characters saved: input "cafe" + U+0301 has size 5,
    // the composed form has size 4, so position 5 becomes 4.
    const QString composed = input.normalized(QString::NormalizationForm_C);
    if (composed != input) {
      position = std::max(0, static_cast<int>(position - (input.size() - composed.size())));
      input = composed;
    }
    const std::string bytes = input.toStdString();
    // Unusable or over-long text is refused without any message. Only font refusals are reported
    // below.
    if (!orlix::IsUsableWatermarkText(bytes) || bytes.size() > room_()) return Invalid;
    // After an Invalid result, QLineEdit keeps its previous text, and the message tells the user
    // why.
    if (const QString missing = unprintable_(bytes); !missing.isEmpty()) {
      refused_(missing);
      return Invalid;
    }
    return Acceptable;
  }
  // Applies the same cleaning and byte cut that TextEdited applies to the stored text.
  void fixup(QString& input) const override { input = UsableText(input, room_()); }

 private:
  std::function<std::size_t()> room_;
  std::function<QString(const std::string&)> unprintable_;
  std::function<void(const QString&)> refused_;
};

}  // namespace

// --- preview --------------------------------------------------------------

WatermarkPreview::WatermarkPreview(QWidget* parent) : QWidget(parent) {
  setObjectName("watermarkPreview");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// A zero or negative size is ignored and the earlier page is kept, so paintEvent never divides by
// zero.
void WatermarkPreview::SetPage(QSizeF points) {
  if (points.width() > 0 && points.height() > 0) page_ = points;
  update();
}

// The form is copied, so the preview keeps no pointer into the editor's entries. A null form still
// draws the empty page.
void WatermarkPreview::SetForm(const WatermarkForm* form) {
  has_form_ = form != nullptr;
  if (form) form_ = *form;
  update();
}

// Draws the page scaled to fit, then the watermark text in page points times that scale.
void WatermarkPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().window());
  // The page, as large as the widget allows.
  const QRectF room = QRectF(rect()).adjusted(6, 6, -6, -6);
  // The smaller of the two ratios fits the whole page. For a 312 x 404 widget, the room is 300 x
  // 392. Letter (612 x 792) then gives min(0.490, 0.495) = 0.490, so the page is drawn at 300 x
  // 388.
  const double scale = std::min(room.width() / page_.width(), room.height() / page_.height());
  QRectF page(0, 0, page_.width() * scale, page_.height() * scale);
  page.moveCenter(room.center());
  painter.setPen(QPen(palette().color(QPalette::Dark), 1));
  painter.setBrush(Qt::white);
  painter.drawRect(page);
  // No text is drawn when there is no entry, no text, or no size. The blank page is still shown.
  if (!has_form_ || form_.text.empty() || form_.font_size <= 0) return;

  // As the printer places it: centred on the page centre moved by the
  // offsets (points, y upwards), turned counter-clockwise by the angle, the
  // baseline a third of the size below the centre.
  painter.save();
  painter.setClipRect(page);
  // y is negated because screen y grows downwards while the offsets count upwards.
  painter.translate(page.center() + QPointF(form_.x_offset * scale, -form_.y_offset * scale));
  // A positive QPainter angle turns clockwise on screen, so the sign is flipped. A stored 450
  // becomes -45.0, which is a counter-clockwise turn.
  painter.rotate(-form_.angle_tenths / 10.0);
  QFont font = ScreenFont(form_.font_name);
  // QFont pixel sizes are whole numbers. Drawing at 100 px and scaling the painter keeps small
  // previews in proportion. A 72 pt watermark at scale 0.49 gives a factor of 0.353, about 35 px
  // on screen.
  constexpr double kDrawnSize = 100.0;  // drawn at this pixel size, then scaled
  font.setPixelSize(static_cast<int>(kDrawnSize));
  const double factor = form_.font_size * scale / kDrawnSize;
  painter.scale(factor, factor);
  const QString text = QString::fromStdString(form_.text);
  const double width = QFontMetricsF(font).horizontalAdvance(text);
  QPainterPath path;
  // Starting at minus half the advance centres the line on the origin. The baseline sits a third
  // of the size below it.
  path.addText(QPointF(-width / 2, kDrawnSize / 3), font, text);
  if (form_.clear_colour) {
    // Clear ink leaves no colour: its outline.
    painter.setPen(QPen(QColor(90, 150, 200), 1.5 / factor));
    painter.setBrush(Qt::NoBrush);
  } else {
    painter.setPen(Qt::NoPen);
    // Out-of-range numbers from a parsed form are clamped, because QColor takes only 0..255 per
    // channel.
    painter.setBrush(QColor(Clamp(form_.red, 0, 255), Clamp(form_.green, 0, 255), Clamp(form_.blue, 0, 255)));
  }
  painter.drawPath(path);
  painter.restore();
}

// --- editor ---------------------------------------------------------------

WatermarkEditor::WatermarkEditor(const std::vector<std::string>& stored, int selected, QWidget* parent)
    : QWidget(parent) {
  setObjectName("watermarkEditor");
  // Only the first kMaxWatermarks stored forms are kept. Later ones never become entries, so
  // Forms() does not return them.
  for (const std::string& form : stored) {
    if (entries_.size() >= static_cast<std::size_t>(orlix::kMaxWatermarks)) break;
    auto entry = std::make_unique<Entry>();
    entry->stored = form;
    entry->form = orlix::ParseWatermarkForm(form);
    entries_.push_back(std::move(entry));
  }
  // `printed_` is the entry the job prints with. It points at the heap Entry, so it stays valid
  // when the vector grows or shifts. An out-of-range `selected` means none.
  if (selected >= 0 && selected < static_cast<int>(entries_.size())) printed_ = entries_[selected].get();

  choice_ = new QComboBox;
  choice_->setObjectName("watermarkForJob");
  list_ = new QListWidget;
  list_->setObjectName("watermarkList");
  add_ = new QPushButton(Text("JP_ADD", "&Add"));
  add_->setObjectName("addWatermark");
  remove_ = new QPushButton(Text("JP_REMOVE", "&Remove"));
  remove_->setObjectName("removeWatermark");
  rename_ = new QPushButton(Text("JP_RENAME", "Rename"));
  rename_->setObjectName("renameWatermark");
  // Return in a field is the window's OK, never one of these.
  for (QPushButton* button : {add_, remove_, rename_}) button->setAutoDefault(false);
  count_ = new QLabel;
  count_->setObjectName("watermarkCount");

  text_ = new QLineEdit;
  text_->setObjectName("watermarkText");
  // The lambdas look up Current() each time, so every entry is checked against its own room and
  // font.
  text_->setValidator(new TextValidator(
      [this] {
        Entry* e = Current();
        // With no current entry, the whole form's byte limit is the room.
        return e ? orlix::WatermarkTextRoom(e->form) : orlix::kMaxWatermarkFormBytes;
      },
      [this](const std::string& text) {
        Entry* e = Current();
        return Unprintable(text, e ? e->form.font_name : std::string());
      },
      [this](const QString& missing) { ShowTextProblem(TextRefusedMessage(missing)); }, text_));
  textProblem_ = new QLabel;
  textProblem_->setObjectName("watermarkTextProblem");
  textProblem_->setWordWrap(true);
  // Plain text, so the named characters in a message are never read as markup.
  textProblem_->setTextFormat(Qt::PlainText);
  textProblem_->setFrameShape(QFrame::StyledPanel);
  textProblem_->setMargin(6);
  textProblem_->hide();
  font_ = new QComboBox;
  font_->setObjectName("watermarkFont");
  size_ = new QSpinBox;
  size_->setObjectName("watermarkSize");
  // The ranges come from the form's own limits. FieldsChanged relies on this: any value a box
  // holds is one the form accepts.
  size_->setRange(orlix::kWatermarkMinSize, orlix::kWatermarkMaxSize);
  size_->setSuffix(" pt");
  angle_ = new QDoubleSpinBox;
  angle_->setObjectName("watermarkAngle");
  // Angles are stored in tenths of a degree and shown in degrees with one decimal: a stored 450
  // shows as 45.0°.
  angle_->setRange(orlix::kWatermarkMinAngle / 10.0, orlix::kWatermarkMaxAngle / 10.0);
  angle_->setDecimals(1);
  angle_->setSingleStep(5);
  angle_->setSuffix(QString::fromUtf8("°"));
  across_ = new QSpinBox;
  across_->setObjectName("watermarkAcross");
  up_ = new QSpinBox;
  up_->setObjectName("watermarkUp");
  for (QSpinBox* offset : {across_, up_}) {
    offset->setRange(orlix::kWatermarkMinOffset, orlix::kWatermarkMaxOffset);
    offset->setSingleStep(10);
    offset->setSuffix(" pt");
  }
  ink_ = new QComboBox;
  ink_->setObjectName("watermarkInk");
  ink_->addItem(Text("JP_WM_COLOUR_INK", "Color"));
  ink_->addItem(Text("JP_WM_GREY_INK", "Gray"));
  ink_->addItem(Text("JP_WM_CLEAR_INK", "Clear ink (overprint)"));

  // The shade: red, green and blue; one grey level; or nothing for clear ink.
  inks_ = new QStackedWidget;
  auto* colourPage = new QWidget;
  auto* colourRow = new QHBoxLayout(colourPage);
  colourRow->setContentsMargins(0, 0, 0, 0);
  red_ = new QSpinBox;
  red_->setObjectName("watermarkRed");
  green_ = new QSpinBox;
  green_->setObjectName("watermarkGreen");
  blue_ = new QSpinBox;
  blue_->setObjectName("watermarkBlue");
  for (auto [box, prefix] : {std::pair{red_, "R "}, {green_, "G "}, {blue_, "B "}}) {
    box->setRange(0, 255);
    box->setPrefix(prefix);
    colourRow->addWidget(box);
  }
  pick_ = new QPushButton(Text("JP_WM_CHOOSE", "Choose..."));
  pick_->setObjectName("watermarkPickColour");
  pick_->setAutoDefault(false);
  colourRow->addWidget(pick_);
  colourRow->addStretch();
  auto* greyPage = new QWidget;
  auto* greyRow = new QHBoxLayout(greyPage);
  greyRow->setContentsMargins(0, 0, 0, 0);
  grey_ = new QSpinBox;
  grey_->setObjectName("watermarkGrey");
  grey_->setRange(0, 255);
  greyRow->addWidget(grey_);
  greyRow->addWidget(new QLabel(Text("JP_WM_GREY_HINT", "0 black, 255 white")));
  greyRow->addStretch();
  auto* clearPage = new QLabel(Text("JP_WM_CLEAR_HINT", "No color: clear ink over the page"));
  inks_->addWidget(colourPage);
  inks_->addWidget(greyPage);
  inks_->addWidget(clearPage);

  pages_ = new QComboBox;
  pages_->setObjectName("watermarkPages");
  pages_->addItem(Text("JP_WM_ALL_PAGES", "All pages"));
  pages_->addItem(Text("JP_WM_FIRST_PAGE", "First page only"));
  preview_ = new WatermarkPreview;

  // Layout: the choice for the job on top; the list on the left, the
  // fields in the middle, the page on the right.
  fields_ = new QWidget;
  auto* form = new QFormLayout(fields_);
  form->setContentsMargins(0, 0, 0, 0);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->addRow(Text("JP_WM_TEXT", "Text:"), text_);
  form->addRow(Text("JP_WM_FONT", "Font:"), font_);
  form->addRow(Text("JP_WM_SIZE", "Size:"), size_);
  form->addRow(Text("JP_WM_ANGLE", "Angle:"), angle_);
  form->addRow(Text("JP_WM_ACROSS", "Right of center:"), across_);
  form->addRow(Text("JP_WM_UP", "Above center:"), up_);
  form->addRow(Text("JP_WM_INK", "Ink:"), ink_);
  form->addRow(Text("JP_WM_COLOUR", "Color:"), inks_);
  form->addRow(Text("JP_WM_PAGES", "Pages:"), pages_);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(Text("JP_WM_FOR_JOB", "Print with watermark:")));
  top->addWidget(choice_, 1);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(add_);
  listButtons->addWidget(remove_);
  listButtons->addWidget(rename_);
  auto* left = new QVBoxLayout;
  left->addWidget(list_, 1);
  left->addLayout(listButtons);
  left->addWidget(count_);
  auto* middle = new QVBoxLayout;
  middle->addWidget(fields_);
  middle->addWidget(textProblem_);
  middle->addStretch();
  auto* body = new QHBoxLayout;
  body->addLayout(left, 2);
  body->addLayout(middle, 3);
  body->addWidget(preview_, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(body, 1);

  connect(add_, &QPushButton::clicked, this, &WatermarkEditor::Add);
  connect(remove_, &QPushButton::clicked, this, &WatermarkEditor::Remove);
  connect(rename_, &QPushButton::clicked, this, &WatermarkEditor::Rename);
  connect(pick_, &QPushButton::clicked, this, &WatermarkEditor::ChooseColour);
  connect(list_, &QListWidget::currentRowChanged, this, &WatermarkEditor::ShowEntry);
  // RefreshList and TextEdited block the list's signals while they set item texts. So this reaches
  // ListItemRenamed only for an in-place rename.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ListItemRenamed(list_->row(item)); });
  // `activated` comes only from the user, and RefreshChoice also blocks signals. Index 0 is
  // "None", so entry i sits at index i + 1.
  connect(choice_, &QComboBox::activated, this, [this](int index) {
    printed_ = index >= 1 && index <= static_cast<int>(entries_.size()) ? entries_[index - 1].get() : nullptr;
  });
  // `textEdited` does not fire for setText. So the texts set by ShowEntry, FieldsChanged and
  // ListItemRenamed do not come back here.
  connect(text_, &QLineEdit::textEdited, this, &WatermarkEditor::TextEdited);
  connect(font_, &QComboBox::currentIndexChanged, this, &WatermarkEditor::FieldsChanged);
  // Switches the shade page. When the user changes the ink, the new shade is first seeded from the
  // shown colour: 30, 60, 90 becomes grey 60. Then FieldsChanged reads it in.
  connect(ink_, &QComboBox::currentIndexChanged, this, [this](int ink) {
    inks_->setCurrentIndex(ink);
    if (Entry* e = Current(); e && !loading_) {
      // The other shade starts from the one shown.
      const WatermarkForm& f = e->form;
      // Guarding the seeding keeps each setValue from committing a half-set colour through
      // FieldsChanged.
      loading_ = true;
      if (ink == kGreyInk) grey_->setValue(Clamp((f.red + f.green + f.blue) / 3, 0, 255));
      if (ink == kColourInk) {
        red_->setValue(Clamp(f.red, 0, 255));
        green_->setValue(Clamp(f.green, 0, 255));
        blue_->setValue(Clamp(f.blue, 0, 255));
      }
      loading_ = false;
    }
    FieldsChanged();
  });
  connect(pages_, &QComboBox::currentIndexChanged, this, &WatermarkEditor::FieldsChanged);
  // Every spin box commits on each value change, not only when it loses focus.
  for (QSpinBox* box : {size_, across_, up_, red_, green_, blue_, grey_})
    connect(box, &QSpinBox::valueChanged, this, &WatermarkEditor::FieldsChanged);
  connect(angle_, &QDoubleSpinBox::valueChanged, this, &WatermarkEditor::FieldsChanged);

  // Selects the printed entry's row (its index in `entries_`), else the first row, else none.
  RefreshList();
  list_->setCurrentRow(printed_ ? static_cast<int>(std::find_if(entries_.begin(), entries_.end(),
                                                                [this](const auto& e) { return e.get() == printed_; }) -
                                                   entries_.begin())
                                : (entries_.empty() ? -1 : 0));
  // Called directly because setCurrentRow emits no signal when the row stays the same. For
  // example, an empty list stays at -1, and the fields must still be disabled.
  ShowEntry(list_->currentRow());
}

WatermarkEditor::~WatermarkEditor() = default;

// List rows mirror the order of `entries_`, so the current row is the entry's index.
WatermarkEditor::Entry* WatermarkEditor::Current() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[row].get() : nullptr;
}

QString WatermarkEditor::Caption(const Entry& entry) const {
  return entry.form.text.empty() ? Text("JP_WM_NO_TEXT", "(no text)") : QString::fromStdString(entry.form.text);
}

// An entry that was never edited goes back exactly as it was handed in, so parsing and formatting
// again cannot alter it.
std::vector<std::string> WatermarkEditor::Forms() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e->edited ? orlix::FormatWatermarkForm(e->form) : e->stored);
  return out;
}

// The index of `printed_` in the list, or -1 when no watermark is chosen. Callers add 1 to get the
// job's choice.
int WatermarkEditor::Selected() const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].get() == printed_) return static_cast<int>(i);
  return -1;
}

bool WatermarkEditor::SelectedFirstPageOnly() const { return printed_ && printed_->form.first_page_only; }

// Changes only the printed entry. If that entry is on screen, its fields are reloaded so the Pages
// box agrees.
void WatermarkEditor::SetSelectedFirstPageOnly(bool on) {
  for (auto& e : entries_) {
    if (e.get() != printed_ || e->form.first_page_only == on) continue;
    e->form.first_page_only = on;
    e->edited = true;
    if (e.get() == Current()) ShowEntry(list_->currentRow());
  }
}

void WatermarkEditor::SetPageSize(QSizeF points) { preview_->SetPage(points); }

// Rebuilds the list and then the job choice. Signals are blocked so that clearing and re-adding
// items reaches neither ShowEntry nor ListItemRenamed.
void WatermarkEditor::RefreshList() {
  const bool blocked = list_->blockSignals(true);
  const int row = list_->currentRow();
  list_->clear();
  for (const auto& e : entries_) {
    auto* item = new QListWidgetItem(Caption(*e), list_);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  // The earlier row is kept and capped to the last one. With 3 rows, row 2 current and one entry
  // removed, the new row is 1.
  list_->setCurrentRow(std::min(row, list_->count() - 1));
  list_->blockSignals(blocked);
  const int n = static_cast<int>(entries_.size());
  count_->setText(Text("JP_WM_COUNT", "%1 of at most %2 watermarks").arg(n).arg(orlix::kMaxWatermarks));
  add_->setEnabled(n < orlix::kMaxWatermarks);
  remove_->setEnabled(n > 0 && list_->currentRow() >= 0);
  rename_->setEnabled(n > 0 && list_->currentRow() >= 0);
  RefreshChoice();
}

// Rebuilds the job choice with "None" first, then one item per entry, and re-selects the item of
// `printed_`.
void WatermarkEditor::RefreshChoice() {
  const bool blocked = choice_->blockSignals(true);
  choice_->clear();
  choice_->addItem(Text("JP_WM_NONE", "None"));
  int current = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    choice_->addItem(Caption(*entries_[i]));
    if (entries_[i].get() == printed_) current = static_cast<int>(i) + 1;
  }
  choice_->setCurrentIndex(current);
  choice_->blockSignals(blocked);
}

// Loads an entry into the controls, or disables them for none. `loading_` keeps the resulting
// change signals from writing back.
void WatermarkEditor::ShowEntry(int row) {
  Entry* e = row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[row].get() : nullptr;
  fields_->setEnabled(e != nullptr);
  remove_->setEnabled(e != nullptr);
  rename_->setEnabled(e != nullptr);
  preview_->SetForm(e ? &e->form : nullptr);
  if (!e) {
    ShowTextProblem(QString());
    return;
  }
  loading_ = true;
  const WatermarkForm& f = e->form;
  text_->setText(QString::fromStdString(f.text));
  font_->clear();
  // The font list is rebuilt for each entry. A usable font outside the standard set is added only
  // for the entry that names it.
  for (const char* name : kStandardFonts) font_->addItem(name);
  const QString font = QString::fromStdString(f.font_name);
  if (font_->findText(font) < 0 && orlix::IsUsableWatermarkFontName(f.font_name)) font_->addItem(font);
  font_->setCurrentIndex(std::max(font_->findText(font), font_->findText("Helvetica")));
  size_->setValue(Clamp(f.font_size, orlix::kWatermarkMinSize, orlix::kWatermarkMaxSize));
  angle_->setValue(Clamp(f.angle_tenths, orlix::kWatermarkMinAngle, orlix::kWatermarkMaxAngle) / 10.0);
  across_->setValue(Clamp(f.x_offset, orlix::kWatermarkMinOffset, orlix::kWatermarkMaxOffset));
  up_->setValue(Clamp(f.y_offset, orlix::kWatermarkMinOffset, orlix::kWatermarkMaxOffset));
  red_->setValue(Clamp(f.red, 0, 255));
  green_->setValue(Clamp(f.green, 0, 255));
  blue_->setValue(Clamp(f.blue, 0, 255));
  // The grey box shows the red level, which is the level of all three channels when the ink is
  // grey.
  grey_->setValue(Clamp(f.red, 0, 255));
  // Equal channels count as grey: 200, 200, 200 shows as Gray.
  const int ink = f.clear_colour ? kClearInk : (f.red == f.green && f.green == f.blue) ? kGreyInk : kColourInk;
  ink_->setCurrentIndex(ink);
  // Set directly because the ink signal does not fire when the index is unchanged.
  inks_->setCurrentIndex(ink);
  pages_->setCurrentIndex(f.first_page_only ? 1 : 0);
  loading_ = false;
  // Run after `loading_` is cleared, so a stored text that the font cannot print is flagged as
  // soon as the entry is shown.
  RefreshTextProblem();
}

// Reads every control into the current watermark (a control holds only
// values it accepts) and shows the result.
void WatermarkEditor::FieldsChanged() {
  Entry* e = Current();
  if (loading_ || !e) return;
  // The controls are read into a copy, so a read that changes nothing returns below without
  // marking the entry edited.
  WatermarkForm f = e->form;
  f.font_name = font_->currentText().toStdString();
  f.font_size = size_->value();
  f.angle_tenths = static_cast<int>(std::lround(angle_->value() * 10));
  f.x_offset = across_->value();
  f.y_offset = up_->value();
  f.clear_colour = ink_->currentIndex() == kClearInk;
  // Under clear ink, the colour numbers are left as they were, so switching back restores them.
  if (ink_->currentIndex() == kGreyInk) {
    f.red = f.green = f.blue = grey_->value();
  } else if (ink_->currentIndex() == kColourInk) {
    f.red = red_->value();
    f.green = green_->value();
    f.blue = blue_->value();
  }
  f.first_page_only = pages_->currentIndex() == 1;
  // Longer numbers leave less room for the text.
  f.text = orlix::CutUtf8Text(f.text, orlix::WatermarkTextRoom(f));
  if (f == e->form) return;
  e->form = f;
  e->edited = true;
  // The field is only rewritten when the cut shortened the text.
  if (text_->text().toStdString() != f.text) text_->setText(QString::fromStdString(f.text));
  preview_->SetForm(&e->form);
  // Another font may print a different set of characters.
  RefreshTextProblem();  // another font may print another set of characters
}

void WatermarkEditor::TextEdited(const QString& text) {
  Entry* e = Current();
  if (loading_ || !e) return;
  // The validator has already vetted the typed text. This cleaning and cut keep the stored text
  // within the current room.
  e->form.text = UsableText(text, orlix::WatermarkTextRoom(e->form)).toStdString();
  e->edited = true;
  const int row = list_->currentRow();
  // Blocked so the caption change is not taken for a rename.
  const bool blocked = list_->blockSignals(true);
  if (QListWidgetItem* item = list_->item(row)) item->setText(Caption(*e));
  list_->blockSignals(blocked);
  RefreshChoice();
  preview_->SetForm(&e->form);
  RefreshTextProblem();
}

// Applies an in-place rename as the entry's text, with the same font refusal as the text field.
void WatermarkEditor::ListItemRenamed(int row) {
  if (loading_ || row < 0 || row >= static_cast<int>(entries_.size())) return;
  Entry& e = *entries_[row];
  QListWidgetItem* item = list_->item(row);
  bool refused = false;
  // The comparison is with Caption. So leaving "(no text)" as it was keeps the text empty, instead
  // of storing the placeholder words.
  if (item->text() != Caption(e)) {
    // Renamed in the list: the same refusal as in the text field.
    const QString typed = item->text().normalized(QString::NormalizationForm_C);
    // On refusal, the text is kept and the item goes back to its caption below.
    if (const QString missing = Unprintable(typed.toStdString(), e.form.font_name); !missing.isEmpty()) {
      refused = true;
      ShowTextProblem(TextRefusedMessage(missing));
    } else {
      e.form.text = UsableText(typed, orlix::WatermarkTextRoom(e.form)).toStdString();
      e.edited = true;
    }
  }
  // The item is the list's editor's right now: only its text changes.
  const bool blocked = list_->blockSignals(true);
  // Shows the cleaned and cut text, or the old caption after a refusal.
  item->setText(Caption(e));
  list_->blockSignals(blocked);
  RefreshChoice();
  if (&e == Current()) {
    loading_ = true;
    text_->setText(QString::fromStdString(e.form.text));
    loading_ = false;
    preview_->SetForm(&e.form);
    // After a refusal, the refusal message stays instead of being replaced.
    if (!refused) RefreshTextProblem();
  }
}

// Empty when every character can be printed. The result depends on the language set through
// SetLanguage as well as the font.
QString WatermarkEditor::Unprintable(const std::string& text, const std::string& font) const {
  const std::vector<std::string> missing = orlix::UnprintableWatermarkCharacters(text, language_, font);
  return missing.empty() ? QString() : QString::fromStdString(orlix::NameCharacters(missing));
}

// An empty message hides the panel.
void WatermarkEditor::ShowTextProblem(const QString& message) {
  textProblem_->setText(message);
  textProblem_->setVisible(!message.isEmpty());
}

void WatermarkEditor::RefreshTextProblem() {
  const Entry* e = Current();
  const QString missing = e ? Unprintable(e->form.text, e->form.font_name) : QString();
  ShowTextProblem(missing.isEmpty() ? QString() : TextUnprintableMessage(missing));
}

// The language is passed to the printable-character check, so the current entry is checked again.
void WatermarkEditor::SetLanguage(const std::string& language) {
  language_ = language;
  RefreshTextProblem();
}

// Does nothing at the limit, which the disabled Add button also shows. The entry is marked edited
// because its `stored` text is empty, so Forms() must format it.
void WatermarkEditor::Add() {
  if (entries_.size() >= static_cast<std::size_t>(orlix::kMaxWatermarks)) return;
  auto entry = std::make_unique<Entry>();
  // A grey diagonal, as the bundle's own watermarks are.
  entry->form.red = entry->form.green = entry->form.blue = 200;
  entry->form.angle_tenths = 450;
  entry->form.text = Text("JP_NEW_WATERMARK", "New watermark").toStdString();
  entry->edited = true;
  entries_.push_back(std::move(entry));
  RefreshList();
  // Changing the row shows the new entry through ShowEntry. Its text is then selected so typing
  // replaces it.
  list_->setCurrentRow(static_cast<int>(entries_.size()) - 1);
  text_->setFocus();
  text_->selectAll();
}

void WatermarkEditor::Remove() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  // Cleared so that `printed_` never points at a deleted entry.
  if (entries_[row].get() == printed_) printed_ = nullptr;
  entries_.erase(entries_.begin() + row);
  RefreshList();
  // The next entry moves into the row; removing the last row selects the one before it, and an
  // empty list gives -1. RefreshList has already set this row, so no signal comes and ShowEntry is
  // called directly.
  list_->setCurrentRow(std::min(row, static_cast<int>(entries_.size()) - 1));
  ShowEntry(list_->currentRow());
}

void WatermarkEditor::Rename() {
  // The in-place editor's result arrives through `itemChanged` and ListItemRenamed.
  if (QListWidgetItem* item = list_->currentItem()) list_->editItem(item);
}

void WatermarkEditor::ChooseColour() {
  // An empty result (cancel) leaves the boxes alone. Each setValue commits through FieldsChanged,
  // so the form passes through mixed colours but ends on the one chosen.
  const QColor chosen = QColorDialog::getColor(QColor(red_->value(), green_->value(), blue_->value()), this);
  if (!chosen.isValid()) return;
  red_->setValue(chosen.red());
  green_->setValue(chosen.green());
  blue_->setValue(chosen.blue());
}

// --- session --------------------------------------------------------------

namespace {

// Both spellings are read. Find tries them in this order, so the "*" key wins when both are
// present.
constexpr const char* kChoiceKeys[] = {"*VX_WATERMARK", "VX_WATERMARK"};
constexpr const char* kFirstPageKeys[] = {"*VX_WATERMARK_FIRSTPAGEONLY", "VX_WATERMARK_FIRSTPAGEONLY"};

// Looks for the first key through all settings before trying the second. The pointer is into
// `session.settings` and is valid only until those change.
const QString* Find(const ModuleSession& session, const char* const (&keys)[2]) {
  for (const char* key : keys)
    for (const auto& [k, v] : session.settings)
      if (k == key) return &v;
  return nullptr;
}

// A page size keyword's size in points (portrait); Letter for the rest.
QSizeF PageFor(const QString& keyword) {
  struct Size {
    const char* name;
    double width, height;
  };
  static const Size kSizes[] = {{"Letter", 612, 792}, {"Legal", 612, 1008}, {"Tabloid", 792, 1224},
                                {"A3", 842, 1191},    {"A4", 595, 842},     {"A5", 420, 595},
                                {"B4", 729, 1032},    {"B5", 516, 729},     {"Executive", 522, 756}};
  for (const Size& s : kSizes)
    if (keyword.compare(s.name, Qt::CaseInsensitive) == 0) return {s.width, s.height};
  return {612, 792};
}

}  // namespace

bool IsWatermarkSettingKey(const QString& key) {
  for (const char* k : kChoiceKeys)
    if (key == k) return true;
  for (const char* k : kFirstPageKeys)
    if (key == k) return true;
  return false;
}

// Watermarks are used in the session's order. The stored choice counts from 1: "2" with 3
// watermarks selects index 1, while 0 or a number out of range selects none.
std::unique_ptr<WatermarkEditor> NewWatermarkEditor(const ModuleSession& session) {
  std::vector<std::string> stored;
  for (const auto& [id, form] : session.watermarks) stored.push_back(form.toStdString());
  int selected = -1;
  if (const QString* choice = Find(session, kChoiceKeys)) {
    const int n = choice->toInt();
    if (n >= 1 && n <= static_cast<int>(stored.size())) selected = n - 1;
  }
  auto editor = std::make_unique<WatermarkEditor>(stored, selected);
  // The first-page flag applies only to a chosen watermark, and only the exact text "True" turns
  // it on.
  if (const QString* first = Find(session, kFirstPageKeys); first && selected >= 0)
    editor->SetSelectedFirstPageOnly(*first == "True");
  QSizeF page = PageFor(session.Value("PageSize"));
  // The first key with a value decides the orientation. A Landscape value swaps the sides: A4
  // becomes 842 x 595.
  for (const char* key : {"VX_PAPER_ORIENTATION", "*VXOrientation", "VXOrientation"}) {
    if (session.Value(key).startsWith("Landscape", Qt::CaseInsensitive)) page.transpose();
    if (!session.Value(key).isEmpty()) break;
  }
  editor->SetPageSize(page);
  return editor;
}

// Writes the editor back into the session, renumbering the watermarks from "0" in list order.
void StoreWatermarks(const WatermarkEditor& editor, ModuleSession& session) {
  session.watermarks.clear();
  const std::vector<std::string> forms = editor.Forms();
  for (std::size_t i = 0; i < forms.size(); ++i)
    session.watermarks.emplace_back(QString::number(i), QString::fromStdString(forms[i]));
  // The plug-in reads the choice back under the keys without "*".
  std::erase_if(session.settings, [](const auto& pair) { return IsWatermarkSettingKey(pair.first); });
  // Selected() is -1 for none, so none is written as 0.
  session.Set("VX_WATERMARK", QString::number(editor.Selected() + 1));
  session.Set("VX_WATERMARK_FIRSTPAGEONLY", editor.SelectedFirstPageOnly() ? "True" : "False");
}

}  // namespace orlixjp

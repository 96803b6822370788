// The Watermarks tab of the job-properties window: the queue's watermarks
// listed by their text, every field of the chosen one with a control that
// takes only values the printer can use, a picture of the page with the
// watermark on it, and which watermark (if any) the job prints.
#pragma once

#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "jobticket/watermark_form.h"
#include "module_session.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace orlixjp {

// A page outline with the watermark drawn on it at its size, angle, place
// and colour (a clear-ink watermark as an outline).
class WatermarkPreview : public QWidget {
 public:
  explicit WatermarkPreview(QWidget* parent = nullptr);
  // The page in points (portrait or landscape as the job prints).
  void SetPage(QSizeF points);
  // The watermark to draw; none draws the empty page.
  void SetForm(const orlix::WatermarkForm* form);
  QSize sizeHint() const override { return {220, 290}; }
  QSize minimumSizeHint() const override { return {180, 232}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF page_{612, 792};
  bool has_form_ = false;
  orlix::WatermarkForm form_;
};

class WatermarkEditor : public QWidget {
  Q_OBJECT

 public:
  // `stored`: the text forms in list order (the first 20 are kept);
  // `selected`: the one the job prints, -1 for none.
  WatermarkEditor(const std::vector<std::string>& stored, int selected, QWidget* parent = nullptr);
  ~WatermarkEditor() override;

  // The text forms in list order; a watermark the user did not change keeps
  // its stored form to the letter.
  std::vector<std::string> Forms() const;
  // The index of the watermark the job prints, -1 for none.
  int Selected() const;
  // The first-page-only choice of the printed watermark (false for none).
  bool SelectedFirstPageOnly() const;
  // Sets the first-page-only choice of the printed watermark.
  void SetSelectedFirstPageOnly(bool on);
  void SetPageSize(QSizeF points);
  // The queue's language (the PPD's language version): with the font it
  // decides which characters a watermark's text can be printed with.
  void SetLanguage(const std::string& language);

 private:
  struct Entry;

  void Add();
  void Remove();
  void Rename();
  void ShowEntry(int row);
  void FieldsChanged();
  void TextEdited(const QString& text);
  void ListItemRenamed(int row);
  void RefreshList();
  void RefreshChoice();
  void ChooseColour();
  Entry* Current() const;
  // The characters of `text` that `font` cannot print on this queue, named
  // for a message; empty when there are none.
  QString Unprintable(const std::string& text, const std::string& font) const;
  void ShowTextProblem(const QString& message);  // empty hides it
  void RefreshTextProblem();
  QString Caption(const Entry& entry) const;

  std::vector<std::unique_ptr<Entry>> entries_;
  const Entry* printed_ = nullptr;  // the watermark the job prints, or none
  bool loading_ = false;            // controls being filled: no edits
  std::string language_;            // the queue's; Latin 9 text when empty

  QComboBox* choice_;
  QListWidget* list_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* rename_;
  QLabel* count_;
  QWidget* fields_;
  QLineEdit* text_;
  QLabel* textProblem_;  // why a text was refused or cannot be printed
  QComboBox* font_;
  QSpinBox* size_;
  QDoubleSpinBox* angle_;
  QSpinBox* across_;
  QSpinBox* up_;
  QComboBox* ink_;
  QStackedWidget* inks_;
  QSpinBox* red_;
  QSpinBox* green_;
  QSpinBox* blue_;
  QPushButton* pick_;
  QSpinBox* grey_;
  QComboBox* pages_;
  WatermarkPreview* preview_;
};

// The editor over what the plug-in handed in: its watermarks, the chosen
// one ("*VX_WATERMARK", 1-based, 0 none) and that one's first-page flag.
std::unique_ptr<WatermarkEditor> NewWatermarkEditor(const ModuleSession& session);
// The edited watermarks and the choice back into the session, under the
// keys the plug-in reads back ("VX_WATERMARK", "VX_WATERMARK_FIRSTPAGEONLY").
void StoreWatermarks(const WatermarkEditor& editor, ModuleSession& session);
// The settings the editor stands for (kept out of the other settings).
bool IsWatermarkSettingKey(const QString& key);

}  // namespace orlixjp

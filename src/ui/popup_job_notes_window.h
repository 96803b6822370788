// PopupJobNotesWindow: the small modal window that asks for the accounting
// job notes at print time. Layout n (1 to 5) has n rows, each a label, a
// text field and a secure field of which one shows, and a "do not ask again"
// check box; OK and Cancel end the run.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace orlix::ui {

class PopupJobNotesWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxRows = 5;
  // Window n; null (and a line on standard output) outside 1 to 5.
  static std::unique_ptr<PopupJobNotesWindow> getPopupJobNoteWindow(int n, QWidget* parent = nullptr);

  int rowCount() const { return static_cast<int>(rows_.size()); }
  // Shows row i (0-based): the note's name, its text in the secure field
  // (password notes) or the text field, and the note's maximum length.
  void setRow(int i, const QString& label, const QString& text, bool secure, int maxLength);
  // The text of the field that row i uses.
  QString rowText(int i) const;
  void clearRow(int i);
  QLineEdit* rowField(int i) const;
  QLabel* rowLabel(int i) const;
  // The "last" box shows the prompt setting minus one (on: do not prompt).
  void setLastChecked(bool on);
  QCheckBox* lastBox() const { return last_; }
  // Decides what a row's field holds after each edit (the panel's rule);
  // without it the text is cut to the row's maximum length.
  void setTextFilter(std::function<std::string(int row, const std::string& text)> filter) {
    filter_ = std::move(filter);
  }

 signals:
  // The user clicked the "last" box (popupJobNoteAlwaysClicked:).
  void alwaysClicked(bool on);

 private:
  explicit PopupJobNotesWindow(int n, QWidget* parent);
  struct Row {
    QLabel* label;
    QLineEdit* text;
    QLineEdit* secure;
    int maxLength = 0;
  };
  void Cut(int i, QLineEdit* field);
  std::vector<Row> rows_;
  QCheckBox* last_;
  std::function<std::string(int, const std::string&)> filter_;
};

}  // namespace orlix::ui
